// SqlText: tokenizer and the textual rewrites of statements handed to the engine.
#include "platform/db/SqlText.h"

namespace vorn::db::detail {

namespace {

// Splits SQL text into tokens and answers small questions about a statement from them. A token
// holds only a kind, a position and a length, so its text must be cut from the same string that
// was tokenized. The helpers that look for words run tokenize afresh on their argument and share
// no state. Because strings, quoted names and comments are set apart first, a keyword inside one
// of them is not taken for a real one.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
// Digits and $ may continue a word but not begin one: at the start of a token a digit opens a
// number and $ opens a parameter.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Skips to the closing quote; a doubled quote stays inside. Returns the index after the closing quote.
int skipQuoted(const QString &s, int i, QChar close, bool doubling)
{
    const int n = s.size();
    ++i;
    while (i < n) {
        if (s[i] == close) {
            // In 'a''b' the quote at index 2 is followed by another, so i jumps to 4 and the scan
            // ends only at index 5, returning 6.
            if (doubling && i + 1 < n && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // Without a closing quote the token runs to the end of the text.
    return n;
}

} // namespace

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        const int start = i;
        TokenKind kind = TokenKind::Punct;
        if (c == u'\'') {
            i = skipQuoted(s, i, u'\'', true);
            kind = TokenKind::String;
        } else if (c == u'"') {
            i = skipQuoted(s, i, u'"', true);
            kind = TokenKind::QuotedName;
        } else if (c == u'`') {
            i = skipQuoted(s, i, u'`', true);
            kind = TokenKind::QuotedName;
        } else if (c == u'[') {
            i = skipQuoted(s, i, u']', false);
            kind = TokenKind::QuotedName;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            // Letters are taken too, which keeps 0x1F or 1e5 in one token.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'.' || s[i] == u'_')) {
                const QChar e = s[i];
                ++i;
                // A sign straight after the exponent letter belongs to the number: 1e-5 is one
                // token, not three.
                if ((e == u'e' || e == u'E') && i < n && (s[i] == u'+' || s[i] == u'-'))
                    ++i;
            }
            kind = TokenKind::Number;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = TokenKind::Word;
        } else if (c == u'?' || c == u':' || c == u'@' || c == u'$') {
            // The marker itself is consumed first, so a bare ? is a token of length 1, while ?1 or
            // :name is taken whole.
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = TokenKind::Parameter;
        } else {
            // Punctuation is one character per token (<= gives two), which is why testing
            // sql[t.pos] is enough to identify it.
            ++i;
        }
        out.push_back({kind, start, i - start});
    }
    return out;
}

// Copies the text between the replaced words unchanged, so layout, comments and strings survive:
// "a = True" becomes "a = (-1)".
QString rewriteJetBooleans(const QString &sql)
{
    const auto tokens = tokenize(sql);
    QString out;
    int copied = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (t.kind != TokenKind::Word || (t.len != 4 && t.len != 5))
            continue;
        const QStringView word = QStringView(sql).mid(t.pos, t.len);
        const bool isTrue = word.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        const bool isFalse = !isTrue && word.compare(u"FALSE", Qt::CaseInsensitive) == 0;
        if (!isTrue && !isFalse)
            continue;
        // t.True is a column, not the literal
        if (k > 0 && tokens[k - 1].kind == TokenKind::Punct && sql[tokens[k - 1].pos] == u'.')
            continue;
        // copied is the index in the source just after the last replaced word; everything before
        // it is already in out.
        out += QStringView(sql).mid(copied, t.pos - copied);
        out += isTrue ? QStringLiteral("(-1)") : QStringLiteral("0");
        copied = t.pos + t.len;
    }
    // A replacement moves copied to at least 4, so 0 means nothing was replaced and the text goes
    // back as it came.
    if (copied == 0)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

QString firstKeyword(const QString &sql)
{
    for (const Token &t : tokenize(sql)) {
        if (t.kind == TokenKind::Word)
            return sql.mid(t.pos, t.len).toUpper();
        // Opening parentheses are passed over, so "(SELECT 1)" gives SELECT; any other token
        // before the first word gives an empty result.
        if (!(t.kind == TokenKind::Punct && sql[t.pos] == u'('))
            return {};
    }
    return {};
}

bool hasKeyword(const QString &sql, std::initializer_list<const char *> words)
{
    for (const Token &t : tokenize(sql)) {
        // A quoted name never counts, but a bare column name spelled like one of the words does.
        if (t.kind != TokenKind::Word)
            continue;
        const QStringView w = QStringView(sql).mid(t.pos, t.len);
        for (const char *word : words)
            if (w.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QString unquoteName(QStringView text)
{
    if (text.size() >= 2) {
        const QChar q = text.front();
        if (q == u'"' || q == u'`') {
            QString inner = text.mid(1, text.size() - 2).toString();
            // Halves the doubled quotes that skipQuoted left in place: "a""b" becomes a"b.
            // Brackets have no such doubling, so their content is taken as it is.
            return inner.replace(QString(2, q), QString(q));
        }
        if (q == u'[')
            return text.mid(1, text.size() - 2).toString();
    }
    return text.toString();
}

QString targetTable(const QString &sql)
{
    const auto tokens = tokenize(sql);
    auto wordAt = [&](size_t k, const char *w) {
        return k < tokens.size() && tokens[k].kind == TokenKind::Word
               && QStringView(sql).mid(tokens[k].pos, tokens[k].len).compare(QLatin1StringView(w), Qt::CaseInsensitive)
                      == 0;
    };
    size_t k = 0;
    if (wordAt(0, "INSERT") || wordAt(0, "REPLACE")) {
        k = 1;
        // Steps over OR and the conflict word: in INSERT OR REPLACE INTO t, k goes from 1 to 3,
        // where INTO must stand.
        if (wordAt(k, "OR"))
            k += 2;
        if (!wordAt(k, "INTO"))
            return {};
        ++k;
    } else if (wordAt(0, "UPDATE")) {
        k = 1;
        if (wordAt(k, "OR"))
            k += 2;
    } else if (wordAt(0, "DELETE")) {
        if (!wordAt(1, "FROM"))
            return {};
        k = 2;
    } else {
        return {};
    }
    if (k >= tokens.size())
        return {};
    // a schema prefix (main.T) names the table after the dot
    if (k + 2 < tokens.size() && tokens[k + 1].kind == TokenKind::Punct && sql[tokens[k + 1].pos] == u'.')
        k += 2;
    const Token &t = tokens[k];
    if (t.kind == TokenKind::Word)
        return sql.mid(t.pos, t.len);
    if (t.kind == TokenKind::QuotedName)
        return unquoteName(QStringView(sql).mid(t.pos, t.len));
    return {};
}

int afterLeadingSelect(const QString &sql)
{
    const auto tokens = tokenize(sql);
    if (tokens.empty() || tokens[0].kind != TokenKind::Word)
        return -1;
    if (QStringView(sql).mid(tokens[0].pos, tokens[0].len).compare(u"SELECT", Qt::CaseInsensitive) != 0)
        return -1;
    // Taken from the token rather than assumed to be 6, since blanks or comments may come first:
    // two blanks before SELECT give 8.
    return tokens[0].pos + tokens[0].len;
}

int selectListEnd(const QString &sql)
{
    if (afterLeadingSelect(sql) < 0)
        return -1;
    // Only a FROM at depth 0 counts. In SELECT (SELECT a FROM b) FROM c the first one is met at
    // depth 1 and passed over, and the second is returned.
    int depth = 0;
    for (const Token &t : tokenize(sql)) {
        if (t.kind == TokenKind::Punct) {
            if (sql[t.pos] == u'(')
                ++depth;
            else if (sql[t.pos] == u')')
                --depth;
        } else if (t.kind == TokenKind::Word && depth == 0
                   && QStringView(sql).mid(t.pos, t.len).compare(u"FROM", Qt::CaseInsensitive) == 0) {
            return t.pos;
        }
    }
    return -1;
}

} // namespace vorn::db::detail
