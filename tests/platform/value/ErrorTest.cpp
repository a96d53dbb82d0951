// VbError's texts and step(): record and go on.
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include "QtPrint.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vb;

namespace {

struct ListSink : ErrorSink {
    struct Entry {
        int number;
        QString description, source;
    };
    std::vector<Entry> entries;
    bool failWriting = false;
    void record(int number, const QString &description, const QString &source) override
    {
        entries.push_back({number, description, source});
        if (failWriting)
            throw VbError(err::PathNotFound);
    }
};

} // namespace

TEST(VbError, DefaultTexts)
{
    const struct { int number; const char *text; } cases[] = {
        {5, "Invalid procedure call or argument"}, {6, "Overflow"}, {9, "Subscript out of range"},
        {11, "Division by zero"}, {13, "Type mismatch"}, {52, "Bad file name or number"},
        {53, "File not found"}, {75, "Path/File access error"}, {76, "Path not found"},
        {94, "Invalid use of Null"}, {-20, "Application-defined or object-defined error"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorText(c.number), QString::fromLatin1(c.text));
        const VbError e(c.number);
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), QString::fromLatin1(c.text));
        EXPECT_TRUE(e.source().isEmpty());
    }
    const VbError own(-3, "Age at onset missing", "FnlYLD");
    EXPECT_EQ(own.description(), "Age at onset missing");
    EXPECT_EQ(own.source(), "FnlYLD");
    EXPECT_STREQ(own.what(), "Error -3: Age at onset missing");
}

TEST(Step, RecordsAndGoesOn)
{
    ListSink sink;
    int ran = 0;
    EXPECT_TRUE(step(&sink, [&] { ++ran; }, "Kernel"));
    EXPECT_FALSE(step(&sink, [] { VArray a = VArray::make1D(1); a(5); }, "Kernel"));
    EXPECT_FALSE(step(&sink, [] { throw VbError(-20, "check failed", "FnYLLF"); }, "Kernel"));
    EXPECT_FALSE(step(&sink, [] { throw std::runtime_error("disk gone"); }, "Loader"));
    EXPECT_TRUE(step(&sink, [&] { ++ran; }));
    EXPECT_EQ(ran, 2);
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[0].number, 9);
    EXPECT_EQ(sink.entries[0].description, "Subscript out of range");
    EXPECT_EQ(sink.entries[0].source, "Kernel");       // the error had none of its own
    EXPECT_EQ(sink.entries[1].number, -20);
    EXPECT_EQ(sink.entries[1].source, "FnYLLF");
    EXPECT_EQ(sink.entries[2].number, 5);
    EXPECT_EQ(sink.entries[2].description, "disk gone");
    EXPECT_FALSE(step(nullptr, [] { throw VbError(6); }));
}

// A sink that cannot write its log hands that failure to the caller instead of swallowing it.
TEST(Step, FailingSinkPassesItsErrorOn)
{
    ListSink sink;
    sink.failWriting = true;
    try {
        step(&sink, [] { throw VbError(13); });
        FAIL() << "no error reached the caller";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), err::PathNotFound);
    }
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].number, 13);
}
