// Schema: definition objects, their equality, the creation order of a schema, and the SQL that builds them.
#include "platform/db/Schema.h"
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlText.h"
#include "platform/db/Values.h"
#include <QRegularExpression>
#include <algorithm>

namespace vorn::db {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Long: return QStringLiteral("Long");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Single: return QStringLiteral("Single");
    case FieldType::Double: return QStringLiteral("Double");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Text: return QStringLiteral("Text");
    case FieldType::Memo: return QStringLiteral("Memo");
    }
    return {};
}

QString declaredType(FieldType type, int size)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Byte: return QStringLiteral("TINYINT");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Long: return QStringLiteral("INT");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::Single: return QStringLiteral("FLOAT");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME");
    case FieldType::Text: return QStringLiteral("TEXT(%1)").arg(size);
    case FieldType::Memo: return QStringLiteral("TEXT");
    }
    return {};
}

FieldType fieldTypeFromDeclared(const QString &declared, int *size)
{
    if (size)
        *size = 0;
    const QString d = declared.trimmed().toUpper();
    const int paren = d.indexOf(u'(');
    const QString base = (paren < 0 ? d : d.left(paren)).trimmed();
    int width = 0;
    if (paren >= 0) {
        const int close = d.indexOf(u')', paren);
        width = d.mid(paren + 1, close < 0 ? -1 : close - paren - 1).section(u',', 0, 0).trimmed().toInt();
    }
    static const struct {
        const char *name;
        FieldType type;
    } exact[] = {
        {"BOOLEAN", FieldType::Boolean},  {"BOOL", FieldType::Boolean},   {"BIT", FieldType::Boolean},
        {"YESNO", FieldType::Boolean},    {"TINYINT", FieldType::Byte},   {"BYTE", FieldType::Byte},
        {"SMALLINT", FieldType::Integer}, {"SHORT", FieldType::Integer},  {"INT", FieldType::Long},
        {"INTEGER", FieldType::Long},     {"LONG", FieldType::Long},      {"CURRENCY", FieldType::Currency},
        {"MONEY", FieldType::Currency},   {"FLOAT", FieldType::Single},   {"SINGLE", FieldType::Single},
        {"DOUBLE", FieldType::Double},    {"REAL", FieldType::Double},    {"DATETIME", FieldType::Date},
        {"DATE", FieldType::Date},        {"TIMESTAMP", FieldType::Date}, {"MEMO", FieldType::Memo},
        {"LONGTEXT", FieldType::Memo},    {"CLOB", FieldType::Memo},      {"", FieldType::Memo},
    };
    for (const auto &e : exact)
        if (base == QLatin1StringView(e.name))
            return e.type;
    if (base.contains(u"CHAR") || base == u"TEXT" || base.contains(u"TEXT")) {
        if (width > 0) {
            if (size)
                *size = width;
            return FieldType::Text;
        }
        return FieldType::Memo;
    }
    // SQLite's affinity rules for any other name
    if (base.contains(u"INT"))
        return FieldType::Long;
    if (base.contains(u"REAL") || base.contains(u"FLOA") || base.contains(u"DOUB") || base.contains(u"NUM")
        || base.contains(u"DEC"))
        return FieldType::Double;
    return FieldType::Memo;
}

const FieldDef *TableDef::field(const QString &n) const
{
    for (const FieldDef &f : fields)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const IndexDef *TableDef::primaryKey() const
{
    for (const IndexDef &i : indexes)
        if (i.primary)
            return &i;
    return nullptr;
}

bool detail::sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool detail::wholeNumberRange(FieldType type, qint64 &low, qint64 &high)
{
    switch (type) {
    case FieldType::Byte: low = 0, high = 255; return true;
    case FieldType::Integer: low = -32768, high = 32767; return true;
    case FieldType::Long: low = -2147483648LL, high = 2147483647LL; return true;
    default: return false;
    }
}

namespace {

using detail::sameName;

bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameName(a[i], b[i]))
            return false;
    return true;
}

bool sameNameSet(QStringList a, QStringList b)
{
    auto lower = [](QStringList &l) {
        for (QString &s : l)
            s = s.toLower();
        l.sort();
    };
    lower(a);
    lower(b);
    return a == b;
}

QString indexName(const IndexDef &i)
{
    return i.primary && i.name.isEmpty() ? QStringLiteral("PrimaryKey") : i.name;
}

[[noreturn]] void badDefinition(const QString &text)
{
    throw vb::VbError(vb::err::InvalidCall, text);
}

} // namespace

vb::Variant effectiveDefault(const FieldDef &f)
{
    if (f.defaultValue.isEmpty() || f.defaultValue.isNull())
        return f.type == FieldType::Boolean ? vb::Variant(false) : vb::Variant();
    return detail::coerceToField(f.defaultValue, f.type);
}

bool operator==(const FieldDef &a, const FieldDef &b)
{
    if (!sameName(a.name, b.name) || a.type != b.type || a.required != b.required)
        return false;
    if (a.type == FieldType::Text && a.size != b.size)
        return false;
    const bool text = a.type == FieldType::Text || a.type == FieldType::Memo;
    if (text && a.allowZeroLength != b.allowZeroLength)
        return false;
    return effectiveDefault(a).sameAs(effectiveDefault(b));
}

bool operator==(const IndexDef &a, const IndexDef &b)
{
    return sameName(indexName(a), indexName(b)) && a.primary == b.primary
           && (a.unique || a.primary) == (b.unique || b.primary) && sameNames(a.fields, b.fields);
}

bool operator==(const TableDef &a, const TableDef &b)
{
    if (!sameName(a.name, b.name) || a.fields.size() != b.fields.size() || a.indexes.size() != b.indexes.size())
        return false;
    for (size_t i = 0; i < a.fields.size(); ++i)
        if (!(a.fields[i] == b.fields[i]))
            return false;
    for (const IndexDef &i : a.indexes)
        if (std::none_of(b.indexes.begin(), b.indexes.end(), [&](const IndexDef &j) { return i == j; }))
            return false;
    return a.validationRule.simplified() == b.validationRule.simplified();
}

bool operator==(const RelationDef &a, const RelationDef &b)
{
    return sameName(a.name, b.name) && sameName(a.parentTable, b.parentTable) && sameName(a.childTable, b.childTable)
           && sameNames(a.parentFields, b.parentFields) && sameNames(a.childFields, b.childFields)
           && a.cascadeUpdate == b.cascadeUpdate && a.cascadeDelete == b.cascadeDelete;
}

std::vector<TableDef> tablesInCreationOrder(const std::vector<TableDef> &tables,
                                            const std::vector<RelationDef> &relations)
{
    auto find = [&](const QString &name) -> int {
        for (size_t i = 0; i < tables.size(); ++i)
            if (sameName(tables[i].name, name))
                return int(i);
        return -1;
    };
    std::vector<std::vector<int>> parentsOf(tables.size());
    for (const RelationDef &r : relations) {
        const int p = find(r.parentTable);
        const int c = find(r.childTable);
        if (p < 0 || c < 0 || r.parentFields.isEmpty() || r.parentFields.size() != r.childFields.size())
            throw engineError(err::InvalidRelation, r.name);
        const TableDef &parent = tables[size_t(p)];
        for (const QString &f : r.parentFields)
            if (!parent.field(f))
                throw engineError(err::InvalidRelation, r.name);
        for (const QString &f : r.childFields)
            if (!tables[size_t(c)].field(f))
                throw engineError(err::InvalidRelation, r.name);
        // SQLite, like the old engine, needs the parent side to be unique
        const bool keyed = std::any_of(parent.indexes.begin(), parent.indexes.end(), [&](const IndexDef &i) {
            return (i.primary || i.unique) && sameNameSet(i.fields, r.parentFields);
        });
        if (!keyed)
            throw engineError(err::InvalidRelation, r.name);
        if (p != c)
            parentsOf[size_t(c)].push_back(p);
    }
    std::vector<TableDef> out;
    std::vector<char> done(tables.size(), 0);
    while (out.size() < tables.size()) {
        bool progressed = false;
        for (size_t i = 0; i < tables.size(); ++i) {
            if (done[i])
                continue;
            if (std::all_of(parentsOf[i].begin(), parentsOf[i].end(), [&](int p) { return done[size_t(p)] != 0; })) {
                done[i] = 1;
                out.push_back(tables[i]);
                progressed = true;
                break; // restart so the original order is kept where it can be
            }
        }
        if (!progressed)
            badDefinition(QStringLiteral("The relations between the tables form a cycle."));
    }
    return out;
}

namespace detail {

QString quoteStored(QStringView name)
{
    QString s = name.toString();
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

namespace {

QString check(QStringView prefix, const QString &field, const QString &expression)
{
    return QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(quoteStored(prefix.toString() + field), expression);
}

QString quotedList(const QStringList &names)
{
    QStringList q;
    for (const QString &n : names)
        q << quoteTableName(n);
    return q.join(QStringLiteral(", "));
}

} // namespace

QString columnSql(const FieldDef &f, bool inPrimaryKey)
{
    const QString q = quoteTableName(f.name);
    QString s = q + u' ' + declaredType(f.type, f.size);
    const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
    if (text)
        s += QStringLiteral(" COLLATE NOCASE");
    if (f.required)
        s += QStringLiteral(" NOT NULL");
    const vb::Variant def = effectiveDefault(f);
    if (!def.isEmpty())
        s += QStringLiteral(" DEFAULT ") + sqlLiteral(def);
    if (inPrimaryKey && !f.required)
        s += check(KeyPrefix, f.name, q + QStringLiteral(" IS NOT NULL"));
    // Numbers sort before every text and blob, and a Null compares to nothing: "X < ''" holds for every number,
    // is Null (passes) for Null and is false for every text (the empty one too) and blob, which is what listing the
    // numeric storage classes accepts and refuses, in one comparison instead of a function call and a list on
    // every insert. Files written with the earlier forms pass the structure check as they are.
    const QString isNumber = QStringLiteral("%1 < ''").arg(q);
    qint64 lo = 0, hi = 0;
    switch (f.type) {
    case FieldType::Boolean: s += check(BoolPrefix, f.name, QStringLiteral("%1 IS -1 OR %1 IS 0").arg(q)); break;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        wholeNumberRange(f.type, lo, hi);
        s += check(NumberPrefix, f.name, isNumber);
        s += check(RangePrefix, f.name, QStringLiteral("%1 BETWEEN %2 AND %3").arg(q).arg(lo).arg(hi));
        break;
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Date: s += check(NumberPrefix, f.name, isNumber); break;
    case FieldType::Text: s += check(LenPrefix, f.name, QStringLiteral("length(%1) <= %2").arg(q).arg(f.size)); break;
    case FieldType::Memo: break;
    }
    if (text && !f.allowZeroLength)
        s += check(EmptyPrefix, f.name, q + QStringLiteral(" <> ''"));
    return s;
}

QStringList createTableStatements(const TableDef &def, const std::vector<RelationDef> &childRelations)
{
    const QString table = quoteTableName(def.name);
    if (def.fields.empty())
        badDefinition(QStringLiteral("The table '%1' has no fields.").arg(def.name));
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        quoteTableName(f.name);
        if (isReservedColumnName(f.name))
            throw engineError(err::InvalidName, f.name);
        for (size_t j = 0; j < i; ++j)
            if (sameName(def.fields[j].name, f.name))
                throw engineError(err::FieldDefinedTwice, {}, def.name + u'.' + f.name);
        if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
            badDefinition(QStringLiteral("The text field '%1.%2' needs a width from 1 to 255.").arg(def.name, f.name));
    }
    const IndexDef *pk = nullptr;
    for (const IndexDef &ix : def.indexes) {
        if (ix.fields.isEmpty())
            badDefinition(QStringLiteral("The index '%1' of '%2' has no fields.").arg(indexName(ix), def.name));
        for (const QString &f : ix.fields)
            if (!def.field(f))
                badDefinition(QStringLiteral("The index '%1' names the field '%2', which '%3' does not have.")
                                  .arg(indexName(ix), f, def.name));
        quoteTableName(indexName(ix));
        if (ix.primary) {
            if (pk)
                badDefinition(QStringLiteral("The table '%1' has two primary keys.").arg(def.name));
            pk = &ix;
        }
    }

    QStringList parts;
    for (const FieldDef &f : def.fields) {
        const bool inKey = pk && std::any_of(pk->fields.begin(), pk->fields.end(), [&](const QString &n) {
                               return sameName(n, f.name);
                           });
        parts << columnSql(f, inKey);
    }
    if (pk)
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(quoteTableName(indexName(*pk)), quotedList(pk->fields));
    for (const RelationDef &r : childRelations) {
        if (!sameName(r.childTable, def.name) || r.childFields.isEmpty()
            || r.childFields.size() != r.parentFields.size())
            throw engineError(err::InvalidRelation, r.name);
        for (const QString &f : r.childFields)
            if (!def.field(f))
                throw engineError(err::InvalidRelation, r.name);
        QString fk = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                         .arg(quoteTableName(r.name), quotedList(r.childFields), quoteTableName(r.parentTable),
                              quotedList(r.parentFields));
        if (r.cascadeUpdate)
            fk += QStringLiteral(" ON UPDATE CASCADE");
        if (r.cascadeDelete)
            fk += QStringLiteral(" ON DELETE CASCADE");
        parts << fk;
    }
    if (!def.validationRule.trimmed().isEmpty())
        parts << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(quoteStored(RuleName), def.validationRule.trimmed());

    if (def.withoutRowId && !pk)
        badDefinition(QStringLiteral("The table '%1' needs a primary key to be stored without row ids.").arg(def.name));

    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
               .arg(table, parts.join(QStringLiteral(",\n  ")),
                    def.withoutRowId ? QStringLiteral(" WITHOUT ROWID") : QString());
    for (const IndexDef &ix : def.indexes) {
        if (ix.primary)
            continue;
        // index names are per database in SQLite, per table in the old engine
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteStored(def.name + u'_' + indexName(ix)),
                        table, quotedList(ix.fields));
    }
    return out;
}

namespace {

// Position just after `CONSTRAINT "name"` in the table text, or -1.
int afterConstraint(const QString &sql, QStringView name)
{
    const QString needle = QStringLiteral("CONSTRAINT ") + quoteStored(name);
    const int at = sql.indexOf(needle, 0, Qt::CaseInsensitive);
    return at < 0 ? -1 : at + int(needle.size());
}

} // namespace

bool hasConstraint(const QString &tableSql, QStringView constraintName)
{
    return afterConstraint(tableSql, constraintName) >= 0;
}

QString checkExpression(const QString &tableSql, QStringView constraintName)
{
    int i = afterConstraint(tableSql, constraintName);
    if (i < 0)
        return {};
    i = tableSql.indexOf(u'(', i);
    if (i < 0)
        return {};
    // the balanced parentheses after CHECK, skipping quoted text
    const auto tokens = tokenize(tableSql.mid(i));
    int depth = 0;
    for (const Token &t : tokens) {
        if (t.kind != TokenKind::Punct)
            continue;
        const QChar c = tableSql[i + t.pos];
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return tableSql.mid(i + 1, t.pos - 1).trimmed();
    }
    return {};
}

bool isWithoutRowId(const QString &tableSql)
{
    // The table's options follow the parenthesis that closes its column list: "WITHOUT ROWID", maybe with "STRICT".
    const auto tokens = tokenize(tableSql);
    int depth = 0;
    bool closed = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (!closed) {
            if (t.kind == TokenKind::Punct) {
                const QChar c = tableSql[t.pos];
                if (c == u'(')
                    ++depth;
                else if (c == u')' && --depth == 0)
                    closed = true;
            }
            continue;
        }
        if (t.kind == TokenKind::Word && i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word
            && QStringView(tableSql).mid(t.pos, t.len).compare(u"WITHOUT", Qt::CaseInsensitive) == 0
            && QStringView(tableSql).mid(tokens[i + 1].pos, tokens[i + 1].len).compare(u"ROWID", Qt::CaseInsensitive)
                   == 0)
            return true;
    }
    return false;
}

QString primaryKeyName(const QString &tableSql)
{
    static const QRegularExpression re(QString::fromLatin1(R"re(CONSTRAINT\s+"((?:[^"]|"")+)"\s+PRIMARY\s+KEY)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tableSql);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                        : QStringLiteral("PrimaryKey");
}

QString foreignKeyName(const QString &tableSql, const QStringList &childFields)
{
    static const QRegularExpression re(
        QString::fromLatin1(R"re(CONSTRAINT\s+"((?:[^"]|"")+)"\s+FOREIGN\s+KEY\s*\(([^)]*)\))re"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(tableSql); it.hasNext();) {
        const auto m = it.next();
        QStringList cols;
        for (const QString &c : m.captured(2).split(u','))
            cols << unquoteName(QStringView(c).trimmed());
        if (sameNames(cols, childFields))
            return m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return {};
}

vb::Variant parseDefault(const QString &literal, FieldType type)
{
    QString s = literal.trimmed();
    while (s.startsWith(u'(') && s.endsWith(u')'))
        s = s.mid(1, s.size() - 2).trimmed();
    if (s.isEmpty() || s.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return {};
    vb::Variant v;
    if (s.startsWith(u'\'') && s.endsWith(u'\'') && s.size() >= 2)
        v = vb::Variant(s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    else if (bool ok = false; (void)s.toLongLong(&ok), ok)
        v = vb::Variant(s.toDouble());
    else if (bool okd = false; (void)s.toDouble(&okd), okd)
        v = vb::Variant(s.toDouble());
    else
        v = vb::Variant(s); // an expression another program wrote: kept as its text
    try {
        return coerceToField(v, type);
    } catch (const vb::VbError &) {
        return v;
    }
}

} // namespace detail
} // namespace vorn::db
