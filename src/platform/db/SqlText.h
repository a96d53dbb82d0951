// SqlText (internal to the db layer): a small SQL tokenizer for the few textual facts the layer needs.
#pragma once
#include <QString>
#include <initializer_list>
#include <vector>

namespace vorn::db::detail {

enum class TokenKind { Word, QuotedName, String, Number, Parameter, Punct };

struct Token {
    TokenKind kind;
    int pos;
    int len;
};

// Tokens of the statement text; blanks and comments are skipped.
std::vector<Token> tokenize(const QString &sql);

// The Jet dialect writes True as -1 and False as 0, and the stored Booleans follow it; SQLite's own TRUE
// is 1, so a bare TRUE or FALSE word would silently match nothing. Turn them into (-1) and 0.
QString rewriteJetBooleans(const QString &sql);

// The statement's first keyword, upper-cased ("SELECT", "INSERT", ...); empty when there is none.
QString firstKeyword(const QString &sql);

// True when one of the words appears as a bare keyword anywhere in the text.
bool hasKeyword(const QString &sql, std::initializer_list<const char *> words);

// The table an INSERT, UPDATE or DELETE statement writes to (unquoted); empty when not recognised.
QString targetTable(const QString &sql);

// Index just after the leading SELECT keyword, or -1 when the text does not start with SELECT.
int afterLeadingSelect(const QString &sql);
// Index of the FROM that ends the select list of a statement starting with SELECT (not one inside parentheses), or
// -1 when there is none.
int selectListEnd(const QString &sql);

// Undoes the quoting of a quoted name token ("a""b", [ab], `ab`).
QString unquoteName(QStringView text);

} // namespace vorn::db::detail
