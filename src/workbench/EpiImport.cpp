// The By-Cause and Sequelae imports: reading the five kinds, selecting and checking the BPU's rows.
#include "workbench/EpiImport.h"
#include "exchange/ExchangeRows.h"
#include "exchange/SheetText.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/VbError.h"
#include <QFileInfo>
#include <cmath>
#include <map>
#include <set>

namespace vorn {

namespace fmt = vorn::formats;

// Turns an exchange file into checked tables for one BPU and year. readImportRows brings each kind
// of source to the same form, numbered fields in a row, and epiImport picks the matching rows,
// tests them and gathers them by cause, or by cause and sequela. The import is all or nothing: the
// first fault ends it with a message, and tables are handed over only when each one has all its
// age-sex groups. Null and empty fields become empty text here, which the later checks read as
// "not given".
QString importFieldText(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return QString();
    if (v.isNumberType())
        return exactSheetText(v.toDouble());
    return v.toString().trimmed();
}

std::vector<ImportRow> readImportRows(const QString &path, ImportKind kind, const QString &table,
                                      ui::NoticeSink *notices, QStringList *fieldNames)
{
    std::vector<ImportRow> out;
    // An unset kind compares unequal to Text, so it falls through to the test below and is refused
    // there.
    if (kind == formats::Kind::Text) {
        if (!QFileInfo(path).isFile())
            throw vb::VbError(fmt::err::TableNotFound);
        const QString text = fmt::decodeExchangeText(fmt::detail::readWholeFile(path), path);
        const exchange::SheetText sheet = exchange::readSheetText(text, path);
        if (!sheet.note.isEmpty())
            ui::notify(notices, ui::Notice(sheet.note, ui::Severity::Information));
        const std::vector<QStringList> &records = sheet.records;
        const std::vector<int> &lineNos = sheet.lineNos;
        for (size_t i = 0; i < records.size(); ++i) {
            // The number is the one the reader gave the line, not the index, so a fault message
            // can point into the file. Each record is passed on, none being taken for a heading,
            // and fieldNames stays untouched for text.
            ImportRow row{lineNos[i], {}};
            for (const QString &f : records[i])
                row.fields << vb::Variant(f);
            out.push_back(std::move(row));
        }
        return out;
    }
    if (!kind)
        throw vb::VbError(fmt::err::TableNotFound);
    const fmt::Kind k = *kind;
    QString location = path;
    QString name = table.trimmed();
    // For dBase the folder plays the database and each file in it is a table, so the path is cut
    // to its folder and the table name gets the file ending.
    if (k == fmt::Kind::Dbf) {
        location = QFileInfo(path).absolutePath();
        name = fmt::withEnding(name, fmt::Kind::Dbf);
    }
    if (name.isEmpty())
        throw vb::VbError(fmt::err::TableNotFound);
    std::unique_ptr<fmt::ExchangeDatabase> db = fmt::makeDriver(k)->open(location, fmt::OpenMode::ReadOnly);
    if (!db->hasTable(name))
        throw vb::VbError(fmt::err::TableNotFound);
    const fmt::TableRows read = db->readRows(k == fmt::Kind::Xls ? name.toUpper() : name);
    if (!read.leftNote.isEmpty())
        ui::notify(notices, ui::Notice(read.leftNote, ui::Severity::Exclamation));
    const vb::VArray &t = read.rows;
    // Without a two-dimensional block there are no records; the empty list later makes epiImport
    // report that none exist.
    if (t.rank() != 2)
        return out;
    // The first row of the block holds the field names, which is why the records start one row
    // further on.
    if (fieldNames)
        for (int c = t.lbound(2); c <= t.ubound(2); ++c)
            *fieldNames << importFieldText(t(t.lbound(1), c));
    for (int r = t.lbound(1) + 1; r <= t.ubound(1); ++r) {
        // Counted without the heading row, so the first record is number 1 whatever the array's
        // lower bound.
        ImportRow row{r - t.lbound(1), {}};
        for (int c = t.lbound(2); c <= t.ubound(2); ++c)
            row.fields << t(r, c);
        out.push_back(std::move(row));
    }
    return out;
}

QString epiImportQuestion(ImportKind kind, const QString &level, bool sequelae)
{
    // Starts with a comma because the level's name is put in front as the first field.
    const QString layout = sequelae ? QStringLiteral(",Year,cobcd,sqlacd,asg,i,p,ago,durn,agp")
                                    : QStringLiteral(",Year,cobcd,asg,i,p,ago,durn,agp");
    QString question;
    if (!kind)
        return question;
    switch (*kind) {
    case formats::Kind::Wk1:
    case formats::Kind::Xls:
        question = QStringLiteral("Are you sure that the Lotus/Excel Worksheet selected is in the format '") + level
                   + layout + QStringLiteral("' (range named like the ") + level
                   + QStringLiteral(") and the Age Groups match with those in the grid?");
        break;
    case formats::Kind::Dbf:
        question = QStringLiteral("Are you sure that the Database File selected is in the format '") + level + layout
                   + QStringLiteral("' (the table named like the ") + level
                   + QStringLiteral(" in its folder) and the Age Groups match with those in the grid?");
        break;
    case formats::Kind::Database:
        question = QStringLiteral("Are you sure that the Access Database selected is in the format '") + level + layout
                   + QStringLiteral("' and the Age Groups match with those in the grid?");
        break;
    case formats::Kind::Text:
        // The text layout is shown with semicolons; replace works in place, so it is given a copy
        // of the constant.
        question = QStringLiteral("Are you sure that the Text File selected is in the format '") + level
                   + QString(layout).replace(QLatin1Char(','), QLatin1Char(';'))
                   + QStringLiteral("' and the Age Groups match with those in the grid?");
        break;
    }
    return question;
}

// Only a database takes the typed table name. The other kinds look for a table named like the BPU,
// so a typed name has no effect on them.
QString epiImportTable(ImportKind kind, const QString &bpu, const QString &typedName)
{
    return kind == formats::Kind::Database ? typedName.trimmed() : bpu.trimmed();
}

// The order of labels matters: row k of each resulting table belongs to labels[k], whatever order
// the records come in.
EpiImportResult epiImport(const std::vector<ImportRow> &source, const QString &bpu, int16_t year,
                          const QStringList &labels, const std::vector<EpiCause> &causes, bool sequelae)
{
    EpiImportResult out;
    // The age-sex group stands just before this field, at index 4 with sequelae and 3 without.
    const int first = sequelae ? 5 : 4; // index of the incidence field
    const QStringList names = {QStringLiteral("i"), QStringLiteral("P"), QStringLiteral("ago"), QStringLiteral("DURN"),
                               QStringLiteral("agp")};
    const QString wanted = bpu.trimmed().toUpper();
    std::map<EpiKey, EpiTable> tables;
    // The label indexes met so far for each table. It serves twice: to refuse a repeated group at
    // once, and to find missing groups at the end.
    std::map<EpiKey, std::set<int>> seen;
    auto fail = [&](const ImportRow &r, const QString &why) {
        out.tables.clear();
        out.fault = QStringLiteral("Record %1: %2").arg(r.number).arg(why);
        return out;
    };
    for (const ImportRow &r : source) {
        // Records of other BPUs are dropped before any check, so faults in them do not stop this
        // import. A heading line goes the same way unless its first field equals the BPU.
        if (r.fields.isEmpty() || importFieldText(r.fields[0]).toUpper() != wanted)
            continue;
        // A record without a year field gets empty text here and is refused below as having no
        // year.
        const QString yearText = r.fields.size() > 1 ? importFieldText(r.fields[1]) : QString();
        const std::optional<double> y = importNumber(yearText);
        // A row of the BPU whose year is no year would otherwise be left out, and its groups reported missing.
        if (!y || *y != std::floor(*y))
            return fail(r, QStringLiteral("the year \"%1\" of BPU %2 is not a year: a year is a whole number such "
                                          "as %3")
                               .arg(yearText, bpu.trimmed())
                               .arg(year));
        // A sound year other than the wanted one is no fault; the record is just left out.
        if (*y != year)
            continue;
        // Guards the field indexes used below. Fields past the needed ones are not read, so a
        // longer record is accepted.
        if (r.fields.size() < first + EpiMeasureCount)
            return fail(r, QStringLiteral("has %1 fields; the layout needs %2 (BPU, year, cause, %3ASG, i, P, ago, "
                                          "DURN, agp)")
                               .arg(r.fields.size())
                               .arg(first + EpiMeasureCount)
                               .arg(sequelae ? QStringLiteral("sequela, ") : QString()));
        const QString cause = importFieldText(r.fields[2]);
        const auto c = std::find_if(causes.begin(), causes.end(),
                                    [&](const EpiCause &e) { return e.code.compare(cause, Qt::CaseInsensitive) == 0; });
        if (c == causes.end())
            return fail(r, QStringLiteral("cause \"%1\" is not a cause of the study").arg(cause));
        // Stays empty for a By-Cause import, so the key then stands for the cause itself.
        QString sequela;
        if (sequelae) {
            sequela = importFieldText(r.fields[3]);
            const bool mapped = std::any_of(c->sequelae.begin(), c->sequelae.end(), [&](const EpiSequela &s) {
                return s.code.compare(sequela, Qt::CaseInsensitive) == 0;
            });
            if (!mapped)
                return fail(r, QStringLiteral("sequela \"%1\" is not a sequela of cause %2").arg(sequela, c->code));
        }
        const QString asg = importFieldText(r.fields[first - 1]);
        const int k = labelIndex(labels, asg);
        if (k < 0)
            return fail(r, QStringLiteral("age-sex group \"%1\" is not one of the sheet's (%2)")
                               .arg(asg, labels.join(QStringLiteral(", "))));
        const EpiKey key = epiKey(bpu, year, cause, sequela);
        // insert reports false when the group is already there; refusing now keeps a second record
        // from overwriting the first one's values.
        if (!seen[key].insert(k).second)
            return fail(r, QStringLiteral("age-sex group %1 of %2 is given twice").arg(asg, cause));
        EpiTable &t = tables[key];
        t.key = key;
        // Room for all the groups at once, so k is in range; for a table already sized this
        // changes nothing.
        t.rows.resize(size_t(labels.size()));
        for (int m = 0; m < EpiMeasureCount; ++m) {
            const vb::Variant &f = r.fields[first + m];
            const QString text = importFieldText(f);
            // An empty field leaves the measure without a value, which is not the same as 0.
            if (text.isEmpty())
                continue;
            const bool number = f.isNumberType();
            // A numeric field is used as it is, without a detour through its text; only text has
            // to be parsed.
            const std::optional<double> v = number ? std::optional<double>(f.toDouble()) : importNumber(text);
            QString why = !v ? QStringLiteral("is not a number") : epiValueFault(m, *v);
            // The onset is held against its age group only after it has passed the general test,
            // so the first reason found is the one reported.
            if (why.isEmpty() && m == EpiAgo)
                why = epiOnsetFault(labels[k], *v);
            if (!why.isEmpty())
                return fail(r, QStringLiteral("%1 \"%2\" for cause %3%4, age-sex group %5, BPU %6, year %7 %8")
                                   .arg(names[m], number ? QString::number(f.toDouble(), 'g', 15) : text, cause,
                                        sequelae ? QStringLiteral(" sequela ") + sequela : QString(), asg, bpu,
                                        QString::number(year), why));
            t.rows[size_t(k)][size_t(m)] = v;
        }
        // A cause's incidence-based inputs go together: one left empty leaves the group's YLD without a value.
        const auto &row = t.rows[size_t(k)];
        {
            // With i and ago given but DURN empty, given is "i, ago" and empty is "DURN", so a
            // By-Cause record is refused. All three empty is allowed, P and agp play no part, and
            // sequela records may be partly filled.
            QStringList given, empty;
            for (int m : {EpiI, EpiAgo, EpiDurn})
                (row[size_t(m)] ? given : empty) << names[m];
            if (!sequelae && !given.isEmpty() && !empty.isEmpty())
                return fail(r, QStringLiteral("%1 is empty for cause %2%3, age-sex group %4, BPU %5, year %6, while %7 "
                                              "%8 given: the YLD of the group needs them all")
                                   .arg(empty.join(QStringLiteral(" and ")), cause,
                                        sequelae ? QStringLiteral(" sequela ") + sequela : QString(), asg, bpu,
                                        QString::number(year), given.join(QStringLiteral(" and ")),
                                        given.size() > 1 ? QStringLiteral("are") : QStringLiteral("is")));
        }
        // A disability lasts no longer than a life.
        if (row[EpiAgo] && row[EpiDurn])
            if (const QString why = onsetDurationFault(*row[EpiAgo], *row[EpiDurn]); !why.isEmpty())
                return fail(r, QStringLiteral("%1 %2 and %3 %4 for cause %5%6, age-sex group %7, BPU %8, year %9 %10")
                                   .arg(names[EpiAgo], boundNumber(*row[EpiAgo]), names[EpiDurn],
                                        boundNumber(*row[EpiDurn]), cause,
                                        sequelae ? QStringLiteral(" sequela ") + sequela : QString(), asg, bpu,
                                        QString::number(year), why));
        // Counts accepted records, not tables: two causes with ten groups each make 20.
        ++out.rows;
    }
    // Reached when no record matched both the BPU and the year, so a file holding only other years
    // ends here too.
    if (tables.empty()) {
        out.fault = QStringLiteral("No Records exists in source file");
        return out;
    }
    // Each set holds distinct, valid label indexes, so comparing sizes is enough to prove a table
    // complete. The tables cannot show a gap themselves: they have a row for each label, and a
    // missing group looks like one given with empty fields.
    for (const auto &[key, rows] : seen)
        if (int(rows.size()) != labels.size()) {
            QStringList missing;
            for (int k = 0; k < labels.size(); ++k)
                if (!rows.count(k))
                    missing << labels[k];
            out.fault = QStringLiteral("The  ASG in the source table dosenot corrospond to the given ASGs Operation "
                                       "terminated:\r%1%2 lacks %3")
                            .arg(key.cause, key.isSequela() ? QStringLiteral("/") + key.sequela : QString(),
                                 missing.join(QStringLiteral(", ")));
            // The records were counted as they passed, so the count is taken back; out.tables is
            // still empty at this point.
            out.rows = 0;
            return out;
        }
    // Done last, once nothing can fail any more. The tables are moved out in key order, and the
    // emptied map is not used again.
    for (auto &[key, t] : tables)
        out.tables.push_back(std::move(t));
    return out;
}

} // namespace vorn
