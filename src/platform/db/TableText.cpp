// TableText: the clauses of a CREATE TABLE text, read with the layer's tokenizer and compared as sets.
#include "platform/db/TableText.h"
#include "platform/db/Identifier.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlText.h"
#include <algorithm>

namespace vorn::db {

namespace {

using detail::Token;
using detail::TokenKind;

// A clause as written (text) and as compared (key: names and words folded, the constraint's name left out except
// for a CHECK, whose name decides how its refusal is reported).
struct Clause {
    QString key;
    QString text;
};

// The folded name is what columns are matched by; shown keeps the stored spelling for messages.
// The type is the run of tokens between the name and the first clause, so TEXT(5) is held as "text
// ( 5 )".
struct Column {
    QString name; // folded
    QString shown;
    QString type; // folded
    std::vector<Clause> clauses;
};

struct Parsed {
    // Set only once the column list has been found with both its parentheses; until then the other
    // members say nothing about the table.
    bool read = false;
    std::vector<Column> columns;
    std::vector<Clause> constraints;
    QStringList options; // folded words after the column list
};

// Works on token indexes, not character positions, and its ranges exclude their end. parse finds
// the outer column list and cuts it at its own commas, item sorts each piece into a column or a
// table constraint, and clauses splits what follows a column's type. The results own their strings
// and do not depend on the reader afterwards.
class Reader
{
public:
    explicit Reader(const QString &sql) : sql_(sql), tokens_(detail::tokenize(sql)) {}

    Parsed parse()
    {
        Parsed out;
        int open = -1;
        for (int i = 0; i < count(); ++i)
            if (isPunct(i, u'(')) {
                open = i;
                break;
            }
        if (open < 0)
            return out;
        const int close = matching(open);
        if (close >= count())
            return out;
        int start = open + 1;
        // The closing parenthesis is visited too, because the last item has no comma after it to
        // hand it over.
        for (int i = start; i <= close; ++i) {
            if (i < close && isPunct(i, u'(')) {
                // Jumps over nested parentheses, so the comma in CHECK (a IN (1, 2)) does not
                // split the item.
                i = matching(i);
                continue;
            }
            if (i == close || isPunct(i, u',')) {
                item(start, i, out);
                start = i + 1;
            }
        }
        for (int i = close + 1; i < count(); ++i)
            out.options << folded(i);
        out.read = true;
        return out;
    }

private:
    int count() const { return int(tokens_.size()); }
    QStringView view(int i) const { return QStringView(sql_).mid(tokens_[size_t(i)].pos, tokens_[size_t(i)].len); }
    bool isPunct(int i, QChar c) const
    {
        return i < count() && tokens_[size_t(i)].kind == TokenKind::Punct && sql_[tokens_[size_t(i)].pos] == c;
    }
    // Gives an empty text for an index outside the tokens, so callers may look one token back or
    // ahead without a check. A quoted name also gives an empty text, so a column named "check" in
    // quotes is not mistaken for a constraint.
    QString word(int i) const
    {
        return i >= 0 && i < count() && tokens_[size_t(i)].kind == TokenKind::Word ? view(i).toString().toUpper()
                                                                                   : QString();
    }
    // Names and words compare without case and quoting ("x", x and [X] are one name).
    QString folded(int i) const
    {
        const TokenKind k = tokens_[size_t(i)].kind;
        if (k == TokenKind::Word)
            return view(i).toString().toLower();
        if (k == TokenKind::QuotedName)
            return detail::unquoteName(view(i)).toLower();
        // Strings, numbers and punctuation keep their spelling: 'A' and 'a' remain different
        // values.
        return view(i).toString();
    }
    QString foldedRange(int from, int to) const
    {
        QStringList parts;
        for (int i = from; i < to; ++i)
            parts << folded(i);
        // Joining with one blank removes differences of layout and comments: CHECK(X>0) and check
        // ( x > 0 ) both become "check ( x > 0 )".
        return parts.join(u' ');
    }
    QString textRange(int from, int to) const
    {
        // An empty range must stop here, since the last token is read at to - 1.
        if (from >= to)
            return {};
        const Token &a = tokens_[size_t(from)];
        const Token &b = tokens_[size_t(to - 1)];
        return sql_.mid(a.pos, b.pos + b.len - a.pos);
    }
    // Returns the index of the parenthesis that closes the one at open, or count() when there is
    // none, a value callers must allow for.
    int matching(int open) const
    {
        int depth = 0;
        for (int i = open; i < count(); ++i) {
            if (isPunct(i, u'('))
                ++depth;
            else if (isPunct(i, u')') && --depth == 0)
                return i;
        }
        return count();
    }
    // Whether a column clause starts at token i (at the column's own level).
    bool clauseStart(int i) const
    {
        const QString w = word(i), before = word(i - 1);
        // The NULL of NOT NULL, SET NULL and DEFAULT NULL belongs to the clause already begun.
        if (w == u"NULL")
            return before != u"NOT" && before != u"SET" && before != u"DEFAULT";
        // NOT DEFERRABLE is the tail of a REFERENCES clause, not a NOT NULL.
        if (w == u"NOT")
            return word(i + 1) != u"DEFERRABLE";
        if (w == u"DEFAULT")
            return before != u"SET";
        // In GENERATED ALWAYS AS the clause has begun at GENERATED; only the short form starts at
        // AS.
        if (w == u"AS")
            return before != u"ALWAYS";
        return w == u"CONSTRAINT" || w == u"PRIMARY" || w == u"UNIQUE" || w == u"CHECK" || w == u"COLLATE"
               || w == u"REFERENCES" || w == u"GENERATED";
    }
    int clauseEnd(int from, int end) const
    {
        // Starts after the clause's own first word, which would otherwise end it at once.
        // Parentheses are jumped, so CHECK (x IS NOT NULL) is not cut at NOT.
        int i = from + 1;
        while (i < end && !clauseStart(i)) {
            if (isPunct(i, u'('))
                i = matching(i);
            ++i;
        }
        return std::min(i, end);
    }
    // The clauses of tokens [from, end): a CONSTRAINT name goes with the clause after it.
    std::vector<Clause> clauses(int from, int end, bool tableLevel) const
    {
        std::vector<Clause> out;
        int i = from;
        while (i < end) {
            QString name;
            const int begin = i;
            if (word(i) == u"CONSTRAINT" && i + 1 < end) {
                name = folded(i + 1);
                i += 2;
            }
            // A table-level item is one constraint up to its end; splitting it would tear FOREIGN
            // KEY (a) REFERENCES p (b) apart at REFERENCES.
            const int stop = tableLevel ? end : clauseEnd(i, end);
            const QString kind = word(i);
            Clause c;
            c.text = textRange(begin, stop);
            if (kind == u"CHECK")
                c.key = name + u':' + foldedRange(i, stop);
            else if (kind == u"PRIMARY" && tableLevel)
                c.key = QStringLiteral("primary key ") + foldedRange(std::min(matching(i + 2) + 1, stop), stop);
            else
                c.key = foldedRange(i, stop);
            if (kind != u"NULL") // a bare NULL declares nothing
                out.push_back(c);
            // Moves on by at least one token, so the loop ends whatever the text holds.
            i = std::max(stop, i + 1);
        }
        return out;
    }
    void item(int from, int end, Parsed &out) const
    {
        if (from >= end)
            return;
        // Only a bare word can mark a table constraint; everything else is read as a column.
        const QString first = word(from);
        if (first == u"CONSTRAINT" || first == u"PRIMARY" || first == u"UNIQUE" || first == u"CHECK"
            || first == u"FOREIGN") {
            for (const Clause &c : clauses(from, end, true))
                out.constraints.push_back(c);
            return;
        }
        Column col;
        col.name = folded(from);
        col.shown = tokens_[size_t(from)].kind == TokenKind::QuotedName ? detail::unquoteName(view(from))
                                                                        : view(from).toString();
        int i = from + 1;
        // The type may be several words, carry a width in parentheses, or be absent, which leaves
        // it empty.
        while (i < end && !clauseStart(i)) {
            if (isPunct(i, u'('))
                i = matching(i);
            ++i;
        }
        col.type = foldedRange(from + 1, std::min(i, end));
        col.clauses = clauses(std::min(i, end), end, false);
        out.columns.push_back(std::move(col));
    }

    // Held by reference, so the text must outlive the reader. parse() below uses up its reader
    // within a single expression.
    const QString &sql_;
    std::vector<Token> tokens_;
};

Parsed parse(const QString &sql)
{
    return Reader(sql).parse();
}

// The number check as the layer wrote it before its present form: both refuse and accept the same values.
QStringList earlierNumberChecks(const QString &field)
{
    // Puts each earlier expression into a small table and parses that, so its key is folded by the
    // same code as the stored ones. The DOUBLE there is only a carrier: the type does not enter a
    // clause's key.
    const QString q = quoteTableName(field);
    const QString name = detail::quoteStored(QString::fromUtf16(detail::NumberPrefix) + field);
    QStringList keys;
    for (const QString &expr : {QStringLiteral("typeof(%1) IN ('integer', 'real', 'null')").arg(q),
                                QStringLiteral("typeof(%1) NOT IN ('text', 'blob')").arg(q)}) {
        const Parsed p = parse(
            QStringLiteral("CREATE TABLE t (%1 DOUBLE CONSTRAINT %2 CHECK (%3))").arg(q, name, expr));
        if (!p.columns.empty() && !p.columns.front().clauses.empty())
            keys << p.columns.front().clauses.front().key;
    }
    return keys;
}

bool isNumberCheck(const Clause &c, const QString &field)
{
    // The colon ends the constraint's name in the key, so the check of field ab ("vorn_num_ab:")
    // is not taken for that of field a.
    return c.key.startsWith(QString::fromUtf16(detail::NumberPrefix).toLower() + field.toLower() + u':');
}

// Each clause of `have` without its like in `want`, and the other way round.
void compareClauses(std::vector<Clause> have, std::vector<Clause> want, const QString &where, QStringList &out)
{
    // Works on its own copies and strikes out matches in pairs, whatever their order. Each match
    // uses up one clause of want, so a clause stored twice but expected once is still reported
    // once.
    for (auto h = have.begin(); h != have.end();) {
        const auto w = std::find_if(want.begin(), want.end(), [&](const Clause &c) { return c.key == h->key; });
        if (w == want.end()) {
            ++h;
            continue;
        }
        want.erase(w);
        h = have.erase(h);
    }
    for (const Clause &h : have)
        out << QStringLiteral("%1 has %2, which the built-in definition does not have").arg(where, h.text);
    for (const Clause &w : want)
        out << QStringLiteral("%1 lacks %2 of the built-in definition").arg(where, w.text);
}

} // namespace

// Writes the expected table as SQL and reads it with the same parser as the stored text, so both
// sides are folded alike and only real differences remain. An empty result means none was found.
// The loop goes over the stored columns, so an expected column absent from the stored table adds
// no entry here.
QStringList definitionDifferences(const TableDef &expected, const std::vector<RelationDef> &relations,
                                  const QString &storedSql, const FieldDef *extraForm)
{
    std::vector<RelationDef> mine;
    // Foreign keys stand in the child's CREATE TABLE, so only relations with this table as the
    // child belong to its text.
    std::copy_if(relations.begin(), relations.end(), std::back_inserter(mine),
                 [&](const RelationDef &r) { return r.childTable.compare(expected.name, Qt::CaseInsensitive) == 0; });
    // Only the first statement, the CREATE TABLE, is compared; the CREATE INDEX statements after
    // it are left aside.
    const Parsed want = parse(detail::createTableStatements(expected, mine).value(0));
    const Parsed have = parse(storedSql);
    QStringList out;
    const QString table = QStringLiteral("Table %1").arg(expected.name);
    if (!have.read) {
        out << QStringLiteral("%1: its definition cannot be read").arg(table);
        return out;
    }
    for (const Column &h : have.columns) {
        const QString where = QStringLiteral("%1: field %2").arg(table, h.shown);
        const auto w = std::find_if(want.columns.begin(), want.columns.end(),
                                    [&](const Column &c) { return c.name == h.name; });
        if (w == want.columns.end()) {
            std::vector<Clause> clauses = h.clauses;
            FieldDef f = extraForm ? *extraForm : FieldDef();
            // The form takes the stored column's name, because the names of its checks contain the
            // field name and would not match otherwise.
            f.name = h.shown;
            const Parsed form = parse(QStringLiteral("CREATE TABLE t (%1)").arg(detail::columnSql(f, false)));
            if (extraForm && !form.columns.empty() && form.columns.front().type == h.type) {
                // Such a column is the program's, made by this or an earlier version or by hand: what it may not
                // have is a check or a reference of another's (a NOT NULL or a default changes nothing written).
                std::vector<Clause> allowed = form.columns.front().clauses;
                std::erase_if(clauses, [&](const Clause &c) {
                    return c.key.startsWith(u"not null") || c.key.startsWith(u"default")
                           || std::any_of(allowed.begin(), allowed.end(),
                                          [&](const Clause &a) { return a.key == c.key; });
                });
                // Nothing is expected any more, so each clause that was not allowed above is
                // reported as extra.
                compareClauses(clauses, {}, where, out);
            } else {
                // Without a form of the same type, an unknown column is reported only when it is
                // computed, in the long form (GENERATED ALWAYS AS) or the short one (AS).
                for (const Clause &c : clauses)
                    if (c.key.startsWith(u"generated") || c.key.startsWith(u"as "))
                        out << QStringLiteral("%1 is computed (%2), which the built-in definition does not have")
                                   .arg(where, c.text);
            }
            continue;
        }
        if (h.type != w->type) // a changed type is named by the caller, with its own checks following it
            continue;
        std::vector<Clause> clauses = h.clauses;
        const QStringList earlier = earlierNumberChecks(h.name);
        const auto now = std::find_if(w->clauses.begin(), w->clauses.end(),
                                      [&](const Clause &c) { return isNumberCheck(c, h.name); });
        // Gives an earlier number check the key of the present one, so a table written with it
        // compares equal. This happens only where the expected column has a number check;
        // elsewhere the stored check stays and is reported.
        if (now != w->clauses.end())
            for (Clause &c : clauses)
                if (earlier.contains(c.key))
                    c.key = now->key;
        compareClauses(clauses, w->clauses, where, out);
    }
    compareClauses(have.constraints, want.constraints, table, out);
    QStringList options = have.options;
    // Storage without row ids is not a difference, in line with the equality of TableDef. The
    // comma only separates options: WITHOUT ROWID, STRICT leaves "strict", which is reported.
    for (const QString &o : {QStringLiteral("without"), QStringLiteral("rowid"), QStringLiteral(",")})
        options.removeAll(o);
    if (!options.isEmpty())
        out << QStringLiteral("%1 is declared %2, which the built-in definition is not")
                   .arg(table, options.join(u' ').toUpper());
    return out;
}

} // namespace vorn::db
