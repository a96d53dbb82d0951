// The built-in schema of the study database, as one constant table.
#include "studydb/StudySchema.h"
#include "studydb/ResultTables.h"
#include <algorithm>

namespace vorn {

namespace {

using T = db::FieldType;

// A result table as its definition gives it: the key fields, the values as doubles, and EstDt.
SchemaTable resultSchemaTable(const ResultTableDef &r)
{
    // The column order is part of the result, since BuildDBStructure numbers its slots by position
    // in this list; estDtFirst therefore moves EstDt between first and last place instead of
    // merely choosing a date column.
    std::vector<SchemaField> fields;
    if (r.estDtFirst)
        fields.push_back({"EstDt", T::Date});
    // Keyed by YEAR first: each year's rows are added after the years before, not into the middle of every
    // table (a second year stored about half as fast before, and the file was 15 % larger).
    int key = 2;
    // Column order and key order differ here: BPUID is the earlier column but second in the key.
    // The last number in each entry is the place in the key, which keyFields() sorts by.
    fields.push_back({"BPUID", T::Text, 5, true, 2});
    fields.push_back({"YEAR", T::Integer, 0, true, 1});
    // The counter starts at 2 because YEAR and BPUID hold places 1 and 2. DAPID gets 3 and COBCd
    // 4; ASG then gets 5, or 6 when SqlaCd has taken 5, so the numbers stay without a gap in both
    // forms.
    fields.push_back({"DAPID", T::Integer, 0, true, ++key, "0"});
    fields.push_back({"COBCd", T::Text, 5, true, ++key});
    if (r.sequela)
        fields.push_back({"SqlaCd", T::Text, 12, true, ++key});
    fields.push_back({"ASG", T::Text, 10, true, ++key});
    // A null entry in the definition's value list names no column and is skipped.
    for (const char *value : r.fields)
        if (value)
            fields.push_back({value, T::Double});
    if (!r.estDtFirst)
        fields.push_back({"EstDt", T::Date});
    // The category "Rslt" is more than a label: acceptedKeyOrders and tableDef test it to
    // recognise a result table, so another word here would change both the accepted keys and the
    // storage.
    return {r.table, "Rslt", std::move(fields)};
}

// Widths the program's own parts never state are chosen to hold every value they write: BPU ids 5, cause
// codes 5 (12 in DatDwt, which also keys sequela weights), age-sex labels such as "F100-w" 10, model-region
// words 10.
const std::vector<SchemaTable> kSchema = {
    {"_DctBDS",
     "Dct",
     {
         {"BDSId", T::Text, 5, true, 1},
         {"Year", T::Integer, 0, true, 2},
         {"BDSTi", T::Text, 75},
         {"PAGSch", T::Text, 5},
         {"Slct", T::Boolean, 0, false, 0, "0"},
     }},
    {"_DctPAG2",
     "Dct",
     {
         {"BDSId", T::Text, 5, true, 1},
         {"PAG2Id", T::Text, 3, true, 2},
         {"PAG2Name", T::Text, 75},
     }},
    {"_DctPAG1",
     "Dct",
     {
         {"BDSId", T::Text, 5, true, 1},
         {"PAG1Id", T::Text, 3, true, 2},
         {"PAG1Name", T::Text, 75},
         {"PAG2Id", T::Text, 3},
     }},
    {"_DctBPU",
     "Dct",
     {
         {"BDSId", T::Text, 5, true, 1},
         {"BPUID", T::Text, 5, true, 2},
         {"BPUName", T::Text, 75},
         {"Prty", T::Integer, 0, false, 0, "0"},
         {"PAG1Id", T::Text, 3},
     }},
    {"_DctBDMGrps",
     "Dct",
     {
         {"GrpCd", T::Text, 1, true, 1},
         {"Group", T::Text, 75},
     }},
    {"_DctBDMSGrps",
     "Dct",
     {
         {"SGrpCd", T::Text, 2, true, 1},
         {"Subgroup", T::Text, 255},
         {"GrpCd", T::Text, 1},
     }},
    {"_DctBDMClstr",
     "Dct",
     {
         {"ClstrCd", T::Text, 4, true, 1},
         {"Cluster", T::Text, 240},
         {"SGrpCd", T::Text, 240},
     }},
    {"_DctBDM",
     "Dct",
     {
         {"CobCd", T::Text, 5, true, 1},
         {"Disease", T::Text, 255},
         {"ClstrCd", T::Text, 4},
         {"Sqla", T::Boolean, 0, false, 0, "0"},
     }},
    {"_DctBDMSqla",
     "Dct",
     {
         {"SqlaCd", T::Text, 12},
         {"Sequela", T::Text, 150},
     }},
    {"_DfnAgeGrps",
     "Dct",
     {
         {"BDSId", T::Text, 5},
         {"YLL", T::Integer},
         {"YLD", T::Integer},
         {"PND", T::Integer},
     }},
    {"_DfnBPUPAGDscrptrs",
     "Dct",
     {
         {"PAGSch", T::Text, 5, true, 1},
         {"BPU", T::Text, 50},
         {"PAG1", T::Text, 50},
         {"PAG2", T::Text, 50},
     }},
    {"_MapBDMSqla",
     "Map",
     {
         {"SqlaCd", T::Text, 12, true, 1},
         {"cobcd", T::Text, 5, true, 2},
     }},
    {"DatADW",
     "Dat",
     {
         {"BPUID", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"COBCd", T::Text, 5, true, 3},
         {"ASG", T::Text, 10, true, 4},
         {"i", T::Double},
         {"P", T::Double},
         {"ago", T::Single},
         {"DURN", T::Single},
         {"agp", T::Single},
         {"UpdDt", T::Date},
     }},
    {"DatASDR",
     "Dat",
     {
         {"BPUID", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"Bai", T::Byte, 0, true, 3},
         {"F", T::Double},
         {"M", T::Double},
         {"P", T::Double},
         {"UpdDt", T::Date},
     }},
    {"DatCSM",
     "Dat",
     {
         {"BPUID", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"COBCd", T::Text, 5, true, 3},
         {"ASG", T::Text, 10, true, 4},
         {"CSMP", T::Double},
         {"UpdDt", T::Date},
     }},
    {"DatDmgphyPrmtrs",
     "Dat",
     {
         {"BPUID", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"Cdmdl", T::Text, 10},
         {"PGR", T::Double, 0, true},
         {"IMR", T::Double},
     }},
    {"DatPOP",
     "Dat",
     {
         {"BPUID", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"Bai", T::Byte, 0, true, 3},
         {"M", T::Long},
         {"F", T::Long},
         {"UpdDt", T::Date},
     }},
    {"DatADWSqla",
     "Dat",
     {
         {"BPUID", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"COBCd", T::Text, 5, true, 3},
         {"SqlaCd", T::Text, 12, true, 4},
         {"ASG", T::Text, 10, true, 5},
         {"i", T::Double},
         {"P", T::Double},
         {"ago", T::Single},
         {"DURN", T::Single},
         {"agp", T::Single},
         {"UpdDt", T::Date},
     }},
    {"DatDwt",
     "Dat",
     {
         {"BDSId", T::Text, 5, true, 1},
         {"YEAR", T::Integer, 0, true, 2},
         {"COBCd", T::Text, 12, true, 3},
         {"ASG", T::Text, 10, true, 4},
         {"Dwt", T::Single},
     }},
    resultSchemaTable(kRsltYld),
    resultSchemaTable(kRsltYll),
    resultSchemaTable(kRsltDaly),
    {"UserComments",
     "Dct",
     {
         {"Cmt_Dt_tm", T::Date},
         {"FldName", T::Text, 20},
         {"FldValue", T::Text, 50},
         {"Comment", T::Memo},
     }},
};

// The map's references are not declared: a foreign key needs a unique parent, and the sequela codes have no
// key; study files made before hold no such relation either. Nor are the population units' (a study's units
// are replaced level by level, parents and children in any order).
const std::vector<SchemaRelation> kRelations = {
    {"Grpcd", "_DctBDMGrps", "GrpCd", "_DctBDMSGrps", "GrpCd", "group"},
    {"Sgrpcd", "_DctBDMSGrps", "SGrpCd", "_DctBDMClstr", "SGrpCd", "subgroup"},
    {"ClstrCd", "_DctBDMClstr", "ClstrCd", "_DctBDM", "ClstrCd", "cluster"},
    {"MapSqlaCd", "_DctBDMSqla", "SqlaCd", "_MapBDMSqla", "SqlaCd", "sequela", false},
    {"MapCobCd", "_DctBDM", "CobCd", "_MapBDMSqla", "cobcd", "cause", false},
    {"PAG2Id", "_DctPAG2", "PAG2Id", "_DctPAG1", "PAG2Id", "second-level aggregate", false, "BDSId"},
    {"PAG1Id", "_DctPAG1", "PAG1Id", "_DctBPU", "PAG1Id", "first-level aggregate", false, "BDSId"},
};

// Sizes of the schema table other parts index.
constexpr int kTableRows = 25;
// Slot 0 of each table's row describes the table itself, which leaves slots 1 to 13 for its
// fields.
constexpr int kSlots = 14;
// BuildDBStructure fills properties 0 to 5 of a field's slot, and only 0 and 1 of slot 0; the
// higher ones are not assigned.
constexpr int kProperties = 11;

} // namespace

// Names of the key columns in key order, which need not be column order: a result table lists
// BPUID before YEAR but gives YEAR, BPUID, DAPID and so on. A table without key fields gives an
// empty list.
QStringList SchemaTable::keyFields() const
{
    std::vector<const SchemaField *> keys;
    for (const SchemaField &f : fields)
        if (f.key > 0)
            keys.push_back(&f);
    // The key numbers within a table must differ, because std::sort gives no fixed order to equal
    // ones.
    std::sort(keys.begin(), keys.end(), [](const SchemaField *a, const SchemaField *b) { return a->key < b->key; });
    QStringList names;
    for (const SchemaField *f : keys)
        names << QString::fromLatin1(f->name);
    return names;
}

// The declared key order comes first in the list. A result table adds a second order with YEAR and
// BPUID exchanged; every other table has just the one.
std::vector<QStringList> acceptedKeyOrders(const SchemaTable &table)
{
    std::vector<QStringList> orders{table.keyFields()};
    if (qstrcmp(table.category, "Rslt") == 0) {
        // Swapping the first two names is valid because resultSchemaTable always gives at least
        // five key fields, with YEAR and BPUID in front.
        QStringList earlier = orders.front();
        earlier.swapItemsAt(0, 1); // BPUID, YEAR, DAPID, ...
        orders.push_back(earlier);
    }
    return orders;
}

// Case is ignored because the schema itself spells a column in several ways, such as COBCd, CobCd
// and cobcd. The pointer leads into this table's own field list and lasts only as long as that
// list is unchanged; an unknown name gives null.
const SchemaField *SchemaTable::field(const QString &fieldName) const
{
    for (const SchemaField &f : fields)
        if (fieldName.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The table is built during start-up, so the static initialiser of another source file must not
// count on it being filled yet.
const std::vector<SchemaTable> &studySchema()
{
    return kSchema;
}

// Looks the name up without regard to case. The result points into the constant table, so the
// caller must not delete it; null means the schema has no such table.
const SchemaTable *schemaTable(const QString &tableName)
{
    for (const SchemaTable &t : kSchema)
        if (tableName.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The numbers are written out because they are not a plain run: 9 and 11 are left out, so casting
// the enumeration could not yield them. A value outside the listed types gives 0.
int fieldTypeNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Boolean: return 1;
    case db::FieldType::Byte: return 2;
    case db::FieldType::Integer: return 3;
    case db::FieldType::Long: return 4;
    case db::FieldType::Currency: return 5;
    case db::FieldType::Single: return 6;
    case db::FieldType::Double: return 7;
    case db::FieldType::Date: return 8;
    case db::FieldType::Text: return 10;
    case db::FieldType::Memo: return 12;
    }
    return 0;
}

// Turns one schema entry into the definition the database layer takes: the fields in schema order,
// then a primary key index if the entry has key fields, then the choice of storage.
db::TableDef tableDef(const SchemaTable &table)
{
    db::TableDef t;
    t.name = QString::fromLatin1(table.name);
    for (const SchemaField &f : table.fields) {
        db::FieldDef fd;
        fd.name = QString::fromLatin1(f.name);
        fd.type = f.type;
        // Only Text carries a width; for other types the size is set to 0 whatever the entry says.
        fd.size = f.type == db::FieldType::Text ? f.size : 0;
        fd.required = f.required;
        // A null default means that the column has none, which differs from the default "0".
        if (f.defaultValue) {
            // Defaults are kept as text in the schema and typed here: "0" becomes False for Slct
            // and a 16-bit 0 for Prty. Types other than Boolean, Byte and Integer would keep the
            // text.
            const int number = QByteArray(f.defaultValue).toInt();
            if (f.type == db::FieldType::Boolean)
                fd.defaultValue = vb::Variant(number != 0);
            else if (f.type == db::FieldType::Byte || f.type == db::FieldType::Integer)
                fd.defaultValue = vb::Variant(int16_t(number));
            else
                fd.defaultValue = vb::Variant(QString::fromLatin1(f.defaultValue));
        }
        t.fields.push_back(fd);
    }
    // _DctBDMSqla, _DfnAgeGrps and UserComments have no key fields and so get no index. The
    // emptiness test is repeated for the storage choice below, since a table without a row id must
    // have a primary key.
    const QStringList keys = table.keyFields();
    if (!keys.isEmpty()) {
        db::IndexDef pk;
        pk.name = QStringLiteral("PrimaryKey");
        pk.fields = keys;
        pk.primary = true;
        pk.unique = true;
        t.indexes.push_back(pk);
    }
    // The result tables hold millions of rows written once and read by their key: kept in the key's own B-tree
    // they take about 40 % less room and a third less time to fill than beside a row id, and read the same.
    t.withoutRowId = !keys.isEmpty() && qstrcmp(table.category, "Rslt") == 0;
    return t;
}

// Follows the schema's order, in which the parent table of each reference stands before its child.
std::vector<db::TableDef> studyTableDefs()
{
    std::vector<db::TableDef> defs;
    for (const SchemaTable &t : kSchema)
        defs.push_back(tableDef(t));
    return defs;
}

// Gives only the references the database is to enforce. The four marked false in the table above,
// those of the map and of the population units, are left out.
std::vector<db::RelationDef> studyRelationDefs()
{
    std::vector<db::RelationDef> defs;
    for (const SchemaRelation &r : kRelations) {
        if (!r.declared)
            continue;
        db::RelationDef d;
        d.name = QString::fromLatin1(r.name);
        d.parentTable = QString::fromLatin1(r.parentTable);
        // Each reference joins one column to one column, so both field lists have a single name.
        // The BDSId given with the two population unit references is not passed on, as those are
        // skipped above.
        d.parentFields = QStringList{QString::fromLatin1(r.parentField)};
        d.childTable = QString::fromLatin1(r.childTable);
        d.childFields = QStringList{QString::fromLatin1(r.childField)};
        defs.push_back(d);
    }
    return defs;
}

// Unlike studyRelationDefs, this includes the undeclared references. The database is not given
// those as relations, so code that relies on them has to check them itself.
const std::vector<SchemaRelation> &studyReferences()
{
    return kRelations;
}

// Lays the schema out as an array indexed by table, slot and property. For _DctBDS, row 0, slot 0
// holds the name and "Dct", and slot 1 holds "BDSId", 10, 5, True, 1: name, type number, width,
// required, place in key.
vb::VArray BuildDBStructure()
{
    vb::VArray a(std::vector<vb::Dim>{{0, kTableRows - 1}, {0, kSlots - 1}, {0, kProperties - 1}});
    // This loop runs over the whole schema, so kTableRows must be no smaller than the number of
    // tables. There are 23 now, which leaves the last two of the 25 rows unassigned.
    for (size_t t = 0; t < kSchema.size(); ++t) {
        const SchemaTable &table = kSchema[t];
        const int ti = int(t);
        a.at({ti, 0, 0}) = vb::Variant(QString::fromLatin1(table.name));
        a.at({ti, 0, 1}) = vb::Variant(QString::fromLatin1(table.category));
        // The second test keeps the slot within the array: the last field taken is index 12, in
        // slot 13. A table with more than 13 fields would need a larger kSlots to appear whole.
        for (size_t f = 0; f < table.fields.size() && f + 1 < size_t(kSlots); ++f) {
            const SchemaField &fd = table.fields[f];
            const int slot = int(f) + 1;
            a.at({ti, slot, 0}) = vb::Variant(QString::fromLatin1(fd.name));
            a.at({ti, slot, 1}) = vb::Variant(int16_t(fieldTypeNumber(fd.type)));
            a.at({ti, slot, 2}) = vb::Variant(int16_t(fd.size));
            a.at({ti, slot, 3}) = vb::Variant(fd.required);
            a.at({ti, slot, 4}) = vb::Variant(int16_t(fd.key));
            // The default stays text here whatever the column's type, unlike in tableDef; without
            // one the cell is not assigned.
            if (fd.defaultValue)
                a.at({ti, slot, 5}) = vb::Variant(QString::fromLatin1(fd.defaultValue));
        }
    }
    return a;
}

// Five of the seven tables of category "Dat"; DatDmgphyPrmtrs and DatDwt are not among them. The
// names are written out separately from the schema table, so renaming a table there means changing
// it here as well.
QStringList inputTableNames()
{
    return {QStringLiteral("DatADW"), QStringLiteral("DatADWSqla"), QStringLiteral("DatASDR"), QStringLiteral("DatCSM"),
            QStringLiteral("DatPOP")};
}

} // namespace vorn
