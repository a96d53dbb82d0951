// ShownRoutines: each routine with a prompter's questions, its notices shown after it.
#include "ShownRoutines.h"

namespace exchangetest {

namespace ui = vorn::ui;

namespace {

// Works for any result type with a notices member. The result is handed back after its notices are
// shown, so a caller can take .ok, .outcome or .table from it in the same expression. A failed
// result has its notices shown too.
template <class R> R shown(R result, Prompter &prompter)
{
    ui::showNotices(result.notices, prompter);
    return result;
}

} // namespace

// Planning and running are separate steps with notices of their own, and one question object
// serves both.
bool exportByCode(const QString &code, const QString &file, vorn::db::Database &dbMain,
                  const vorn::VornSettings &settings, const QString &sBDSId, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    // The plan's notices are shown before ready is tested, so the user also gets those of a plan
    // that goes no further.
    const vorn::ExportPlan plan = shown(vorn::planExport(code, file, dbMain, settings, sBDSId, asks), prompter);
    if (!plan.ready)
        return false;
    // runExport finishes before shown is entered: its questions come first, then its notices.
    return shown(vorn::runExport(plan, asks), prompter).ok;
}

vorn::ImportOutcome importDictionary(const vorn::DictionaryMember &member, const QString &file,
                                     vorn::db::Database &dbMain, const vorn::VornSettings &settings, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    // The vorn:: prefix picks the routine itself; this wrapper has the same name and differs in
    // taking a prompter where the routine takes questions.
    return shown(vorn::importDictionary(member, file, dbMain, settings, asks), prompter).outcome;
}

vorn::ImportOutcome importAllDictionariesText(const QString &file, vorn::db::Database &dbMain,
                                              const vorn::VornSettings &settings, const QString &sBDSId,
                                              Prompter &prompter, vorn::ui::Progress *progress)
{
    // The question object is a local that lasts until the routine has returned and its notices are
    // shown.
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::importAllDictionariesText(file, dbMain, settings, sBDSId, asks, progress), prompter).outcome;
}

// Returns the whole result where the other import wrappers reduce theirs to an outcome or a flag,
// so a test reads .outcome from it itself.
vorn::ImpAllDctResult ImpAllDct(const QString &file, vorn::db::Database &dbMain, const vorn::VornSettings &settings,
                                Prompter &prompter, vorn::ui::Progress *progress)
{
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::ImpAllDct(file, dbMain, settings, asks, progress), prompter);
}

bool FnImpPopUntsAll(vorn::PopUnitKind kind, const QString &file, vorn::db::Database &dbMain,
                     const vorn::VornSettings &settings, const QString &sBDSId, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::FnImpPopUntsAll(kind, file, dbMain, settings, sBDSId, asks), prompter).ok;
}

bool ExportStudyData(vorn::StudyDataKind kind, const QString &file, vorn::db::Database &dbMain,
                     const vorn::StudyContext &ctx, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::ExportStudyData(kind, file, dbMain, ctx, asks), prompter).ok;
}

bool Mnu_Submnu_DfltDicMps(vorn::db::Database &dbMain, const QString &sBDSId, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::Mnu_Submnu_DfltDicMps(dbMain, sBDSId, asks), prompter).ok;
}

bool Mnu_Submnu_ExtStDt(vorn::db::Database &dbMain, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::Mnu_Submnu_ExtStDt(dbMain, asks), prompter).ok;
}

bool mnu_exStdSetup(vorn::db::Database &dbMain, Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    return shown(vorn::mnu_exStdSetup(dbMain, asks), prompter).ok;
}

vb::Variant RtvValuesDBF(const QString &fileName, const vorn::VornSettings &settings, Prompter &prompter)
{
    // This routine and RtvValues take no question object, so the prompter is used for their
    // notices alone. The table is returned whatever the notices said.
    return shown(vorn::RtvValuesDBF(fileName, settings), prompter).table;
}

vb::Variant RtvValues(const QString &fileName, Prompter &prompter)
{
    return shown(vorn::RtvValues(fileName), prompter).table;
}

bool exportUserLifeTable(const vb::Variant &table, const QString &fileName, const vorn::VornSettings &settings,
                         Prompter &prompter)
{
    ui::PrompterQuestions asks(prompter);
    // The flag is read from the result that shown returns, thus after the last notice.
    return shown(vorn::exportUserLifeTable(table, fileName, settings, asks), prompter).ok;
}

} // namespace exchangetest
