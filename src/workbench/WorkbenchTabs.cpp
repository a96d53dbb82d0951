// The epidemiological and disability-weight pages of the inputs window, until they are built.
#include "workbench/WorkbenchTabs.h"
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

namespace {

WorkbenchPage *placeholder(WorkbenchContext &context)
{
    auto *page = new WorkbenchPage(context);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("This function is not available yet"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

} // namespace

WorkbenchPage *makeEpiTab(WorkbenchContext &context)
{
    return placeholder(context);
}

WorkbenchPage *makeDwtTab(WorkbenchContext &context)
{
    return placeholder(context);
}

} // namespace vorn
