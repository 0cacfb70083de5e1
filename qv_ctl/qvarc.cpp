// Arc gauges.
//
// Threads: main-loop thread only.
#include "qv_ctl/qvarc.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"

QV_REGISTER_WIDGET(qvarc);

namespace
{

const int32_t k_raw_min = -32768;
const int32_t k_raw_max = 32767;
const float k_raw_span = 65535.0f;

}  // namespace

qvarc::qvarc(xobj* parent) : xarc(parent)
{
    m_type = "qvarc";
    // Both styles are initialised here, so load can fill them and the destructor can reset them
    // even if load never ran.
    lv_style_init(&style_bg);
    lv_style_init(&style_fg);
}

qvarc::~qvarc()
{
    // LVGL objects hold pointers to their styles, so exit comes before the resets.
    exit();
    lv_style_reset(&style_bg);
    lv_style_reset(&style_fg);
}

qvarc* qvarc::CreateSlef(xobj* parent)
{
    return new qvarc(parent);
}

bool qvarc::load(xml_node node, void*)
{
    obj_init(node);
    lv_coord_t width = (lv_coord_t)xattr_int(node, "arc_width", "1");
    lv_style_set_arc_width(&style_bg, width);
    lv_style_set_arc_color(&style_bg, to_lv_color(xattr(node, "arc_bg_color", "dbdbdb")));
    lv_style_set_arc_width(&style_fg, width);
    lv_style_set_arc_color(&style_fg, to_lv_color(xattr(node, "arc_color", "F0F0F0")));
    if (p_lv_self) {
        // LVGL stores the style's address rather than a copy, which is why the styles are members
        // and not locals.
        lv_obj_add_style(p_lv_self, &style_bg, LV_PART_MAIN);
        lv_obj_add_style(p_lv_self, &style_fg, LV_PART_INDICATOR);
    }
    set_bg_angles(0, 360);
    set_angles(0, 360);
    // The range must come before the value, because set_value ignores calls while m_fm is 0.
    set_range(xattr_int(node, "range_min", "0"), xattr_int(node, "range_max", "100"));
    set_value(xattr_int(node, "range_value", "50"));
    set_rotation((uint16_t)xattr_int(node, "rotation", "0"));
    return true;
}

void qvarc::set_range(int32_t min, int32_t max)
{
    // The difference of two 32-bit values can exceed 32 bits signed, so it is taken in 64 bits; it
    // then fits the unsigned m_fm. A rejected range keeps the former one.
    if ((int64_t)max - (int64_t)min < 1)
        return;
    m_min = min;
    m_max = max;
    m_fm = (uint32_t)((int64_t)max - (int64_t)min);
    // The toolkit range is the same for every range given here. The position is not recomputed, so
    // set_value has to follow a change.
    if (p_lv_self)
        lv_arc_set_range(p_lv_self, (int16_t)k_raw_min, (int16_t)k_raw_max);
}

void qvarc::set_value(int32_t value)
{
    if (value < m_min || value > m_max || m_fm == 0)
        return;
    uint32_t above_min = (uint32_t)((int64_t)value - (int64_t)m_min);
    // For a range of 0 to 100, the value 50 gives 0.5 * 65535, cut to 32767, and the shift by
    // k_raw_min then sets -1.
    int32_t raw = (int32_t)((float)above_min / (float)m_fm * k_raw_span);
    if (p_lv_self) {
        lv_arc_set_value(p_lv_self, (int16_t)(raw + k_raw_min));
        invalidate();
    }
}
