#include "calculators/CalculatorForms.h"
#include "calculators/frmDALYCal.h"
#include "calculators/frmYLLCal.h"
#include "platform/ui/FormRegistry.h"
#include <memory>

namespace vorn {

vb::Variant calculatorLifeTable(const CalculatorEnv &env)
{
    const int type = env.lifeTableType ? env.lifeTableType() : env.settings.iLTSType;
    return standardLifeTable(env.settings, type);
}

void registerCalculatorForms(const CalculatorEnv &env)
{
    // The windows outlive no registration: the env and the shared definitions go with the factories.
    auto held = std::make_shared<std::pair<CalculatorEnv, CalculatorShared>>(env, CalculatorShared{});
    ui::FormRegistry &f = ui::forms();
    f.registerForm(QStringLiteral("frmYLLCal"), [held] { return new frmYLLCal(held->first, held->second); }, {true});
    f.registerForm(QStringLiteral("frmDALYCal"), [held] { return new frmDALYCal(held->first, held->second); }, {true});
}

} // namespace vorn
