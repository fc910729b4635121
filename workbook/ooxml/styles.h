#pragma once

#include "../text/number_format.h"

#include <QString>
#include <string>
#include <vector>

namespace wb::ooxml {

// What the engine needs from styles.xml: per cell format (xf), whether it formats as Text
// ("@"), as a date or time, and whether it is locked.
class Styles
{
public:
    void load(const std::string &bytes, const QString &path, const std::string &part);

    bool isText(unsigned xf) const { return xf < m_xfs.size() && m_xfs[xf].text; }
    bool isDate(unsigned xf) const { return xf < m_xfs.size() && m_xfs[xf].date; }
    // Cells are locked unless their format says otherwise (an unknown xf counts as locked).
    bool isLocked(unsigned xf) const { return xf >= m_xfs.size() || m_xfs[xf].locked; }

private:
    struct Xf
    {
        bool text = false;
        bool date = false;
        bool locked = true;
    };
    std::vector<Xf> m_xfs;
};

using text::isBuiltinDateFormat;
using text::isDateFormatCode;

} // namespace wb::ooxml
