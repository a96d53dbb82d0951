// The product's names, version and credit lines as windows and boxes show them.
#pragma once
#include <QString>

namespace vorn {

inline QString productShortName()
{
    return QStringLiteral("VORN");
}
inline QString productFullName()
{
    return QStringLiteral("Burden of Disease Estimator");
}
inline QString productVersion()
{
    return QStringLiteral("1.18");
}

// Credit and contact lines of the splash and About windows (neutral placeholders).
inline QString productMakerLines()
{
    return QStringLiteral("The VORN development team\nBurden of disease programme");
}
inline QString productFunderName()
{
    return QStringLiteral("Health Research Funding Programme (ZEV)");
}
inline QString productFunderLine()
{
    return QStringLiteral("Developed with the support of the ZEV programme on burden of disease estimation");
}
inline QString productTeamLine()
{
    return QStringLiteral("Burden of disease methods unit");
}
inline QString productCoordinatorLines()
{
    return QStringLiteral(
        "Project coordination office\nPostal address: see the project pages\nTelephone and fax: see the project pages");
}
inline QString productTeamNames()
{
    return QStringLiteral("Development and testing team");
}
inline QString productContact()
{
    return QStringLiteral("Contact: through the project pages");
}

} // namespace vorn
