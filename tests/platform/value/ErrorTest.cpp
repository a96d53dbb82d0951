// VbError's texts and step(): record and go on.
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include "QtPrint.h"
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace vb;

namespace {

// Checks how errors are described, recorded by step() and made out of other exceptions. step()
// runs a callable and returns true if it ends normally; for a standard exception it hands number,
// text and source to the sink and returns false. ListSink keeps these records in memory so that
// the tests can read them back, and can be told to fail while recording.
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
        // Thrown after the entry is stored, so a test can see both the error that was recorded and
        // the sink's own.
        if (failWriting)
            throw VbError(err::PathNotFound);
    }
};

} // namespace

TEST(VbError, DefaultTexts)
{
    const struct {
        // A number without a text of its own, such as -20, gets the general application-defined
        // text.
        int number;
        const char *text;
    } cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {94, "Invalid use of Null"},
        {-20, "Application-defined or object-defined error"},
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
    // what() joins number and description but leaves the source out.
    EXPECT_STREQ(own.what(), "Error -3: Age at onset missing");
}

TEST(Step, RecordsAndGoesOn)
{
    ListSink sink;
    int ran = 0;
    EXPECT_TRUE(step(
        &sink, [&] { ++ran; }, "Kernel"));
    EXPECT_FALSE(step(
        &sink,
        [] {
            VArray a = VArray::make1D(1);
            // Index 5 is outside the array, so the error comes from the array itself and carries
            // no source.
            a(5);
        },
        "Kernel"));
    EXPECT_FALSE(step(
        &sink, [] { throw VbError(-20, "check failed", "FnYLLF"); }, "Kernel"));
    EXPECT_FALSE(step(
        &sink, [] { throw std::runtime_error("disk gone"); }, "Loader"));
    EXPECT_TRUE(step(&sink, [&] { ++ran; }));
    // The second successful step ran after three failures, so none of them stopped the sequence.
    EXPECT_EQ(ran, 2);
    // ASSERT, because the lines below index the entries and would read past a shorter list.
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[0].number, 9);
    EXPECT_EQ(sink.entries[0].description, "Subscript out of range");
    EXPECT_EQ(sink.entries[0].source, "Kernel"); // the error had none of its own
    EXPECT_EQ(sink.entries[1].number, -20);
    // An error that names its source keeps it; the step's "Kernel" only fills a gap.
    EXPECT_EQ(sink.entries[1].source, "FnYLLF");
    // A standard exception has no number, so it is recorded as 5 with its what() as the text.
    EXPECT_EQ(sink.entries[2].number, 5);
    EXPECT_EQ(sink.entries[2].description, "disk gone");
    // Without a sink nothing is recorded, but the result still tells of the failure.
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

// Callers whose lower layers name themselves record every error under their own name; what is no exception of
// the standard library is not theirs to swallow.
TEST(Step, CallersSourceAndForeignThrows)
{
    ListSink sink;
    // With StepSource::Callers the name "InitBPU" replaces the error's own "db", which the default
    // would keep.
    EXPECT_FALSE(step(
        &sink, [] { throw VbError(3022, "duplicate", "db"); }, "InitBPU", StepSource::Callers));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].source, "InitBPU");
    EXPECT_EQ(sink.entries[0].description, "duplicate");
    EXPECT_THROW(step(
                     &sink, [] { throw 42; }, "InitBPU"),
                 int);
    // The thrown int went past step() and left no record; the one entry is from the first call.
    EXPECT_EQ(sink.entries.size(), 1u);
}

// A VbError comes back with its own number and source, and the name passed in serves only errors
// without one. bad_alloc has its own number; other standard exceptions become InvalidCall with
// their what() text.
TEST(VbError, AnyExceptionAsRuntimeError)
{
    const VbError own = asVbError(VbError(-7, "own text", "Loader"), "formats");
    EXPECT_EQ(own.number(), -7);
    EXPECT_EQ(own.source(), "Loader");
    const VbError memory = asVbError(std::bad_alloc(), "formats");
    EXPECT_EQ(memory.number(), err::OutOfMemory);
    EXPECT_EQ(errorDescription(memory), "Out of memory");
    EXPECT_EQ(memory.source(), "formats");
    const VbError other = asVbError(std::runtime_error("disk gone"));
    EXPECT_EQ(other.number(), err::InvalidCall);
    EXPECT_EQ(errorDescription(other), "disk gone");
}
