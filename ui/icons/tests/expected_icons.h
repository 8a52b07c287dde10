/*
 * One constant table ties each id to its pixel size and to a name that serves as both the PNG's
 * base name and the test's label.
 */
#pragma once
// The pictures each test expects: id, file name and size (width = height).

#include "ui/icons/embedded_icons.h"

#include <array>

namespace zqc::test {

struct ExpectedIcon {
    IconId id;
    const char* name;
    int size;
};

// IconCount fixes the length: an extra row does not compile, a missing one leaves a null name.
inline constexpr std::array<ExpectedIcon, IconCount> expectedIcons{{
    {IconId::New, "IconNew", 32},
    {IconId::View, "IconView", 16},
    {IconId::Edit, "IconEdit", 16},
    {IconId::Delete, "IconDelete", 24},
    {IconId::Copy, "IconCopy", 16},
    {IconId::Download, "IconDownload", 16},
    {IconId::Preferences, "IconPreferences", 16},
    {IconId::Reload, "IconReload", 16},
    {IconId::Pdf, "IconPdf", 16},
    {IconId::Zip, "IconZip", 16},
    {IconId::Chm, "IconChm", 16},
    {IconId::Link, "IconLink", 16},
    {IconId::Code, "IconCode", 48},
    {IconId::Busy, "IconBusy", 24},
}};

}  // namespace zqc::test
