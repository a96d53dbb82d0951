// A small study database made with the program's schema: three groups' worth of hierarchy, causes, sequelae, their
// map, and input and result rows keyed by the causes.
#pragma once
#include "platform/db/Database.h"
#include "studydb/StudyDatabase.h"
#include <QStringList>
#include <QTemporaryDir>
#include <map>

namespace dicttest {

struct DictDb {
    QTemporaryDir dir;
    vorn::db::Database db;
    QString path;

    DictDb()
    {
        path = dir.filePath(QStringLiteral("dict.mdb"));
        vorn::createStudyDatabase(path);
        db.open(path);
    }
    void exec(const char *sql, const vorn::db::Params &p = {}) { db.execute(QString::fromLatin1(sql), p); }

    // Groups A and B; subgroups A1, A2, B1; clusters A101, A102 (under A1), A201, B101; causes in each; the
    // study column S1; sequelae mapped to A0101 and B0101; input, result and population rows.
    void fill()
    {
        using vb::Variant;
        db.addBooleanColumn(QStringLiteral("_DctBDM"), QStringLiteral("S1"), true);
        exec("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES ('A', 'Communicable'), ('B', 'Noncommunicable')");
        exec(
            "INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('A1', 'Infections', 'A'), ('A2', 'Maternal', 'A'), "
            "('B1', 'Chronic', 'B')");
        exec("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES ('A101', 'Respiratory', 'A1'), "
             "('A102', 'Respiratory', 'A1'), ('A201', 'Births', 'A2'), ('B101', 'Heart', 'B1')");
        exec("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A0101', 'Tuberculosis', 'A101', -1), "
             "('A0102', 'Pneumonia', 'A101', 0), ('A0201', 'Influenza', 'A102', 0), ('A0301', 'Sepsis', 'A201', 0), "
             "('B0101', 'Ischaemic heart disease', 'B101', -1)");
        exec("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S01', 'Pulmonary'), ('S02', 'Angina')");
        exec("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S01', 'A0101'), ('S02', 'B0101'), ('S02', 'A0102')");
        for (const char *cob : {"A0101", "A0102", "A0201", "B0101"}) {
            exec("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, ?, 'M00-4', 0.5)",
                 {Variant(cob)});
            exec("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, ?, 'M00-4', 0.1)",
                 {Variant(cob)});
            exec("INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES ('B1', 2000, 1, ?, 'M00-4', 3)",
                 {Variant(cob)});
            exec("INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES ('S1', 2000, ?, 'M00-4', 0.2)",
                 {Variant(cob)});
        }
        exec("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B1', 2000, 0, 100, 90)");
    }

    // Every row of every table as text, per table, in the table's own order.
    std::map<QString, QStringList> dump()
    {
        std::map<QString, QStringList> out;
        for (const QString &t : db.tables()) {
            vorn::db::Recordset rs = db.openRecordset(t);
            QStringList rows;
            for (; !rs.eof(); rs.moveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const vb::Variant v = rs.value(i);
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                }
                rows << cells.join(QLatin1Char('|'));
            }
            out[t] = rows;
        }
        return out;
    }
    int count(const char *sql, const vorn::db::Params &p = {})
    {
        vorn::db::Recordset rs = db.openRecordset(QString::fromLatin1(sql), p);
        return rs.value(0).toLong();
    }
};

} // namespace dicttest
