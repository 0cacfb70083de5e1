// Lines and arcs.
//
// Threads: main-loop thread only.
#include "lv_ctl/xline.h"

#include <vector>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

// Draws polylines and rings from layout attributes. Both set_points() forms build a fresh array
// and hand it to take_points(), which stores it and gives the toolkit the pointer. The toolkit
// copies neither points nor styles, so each widget keeps them as members and deletes its toolkit
// object before releasing them.
QV_REGISTER_WIDGET(xline);
QV_REGISTER_WIDGET(xarc);

namespace
{

// The toolkit takes at most this many points of a line.
const uint32_t k_max_points = 0xFFFF;

}  // namespace

xline::xline(xobj* parent) : xobj(parent), m_line_bg_color(lv_color_hex(0))
{
    m_type = "xline";
    bind(lv_line_create(lv_parent_of(parent)));
}

xline::~xline()
{
    exit();
}

xline* xline::CreateSlef(xobj* parent)
{
    return new xline(parent);
}

std::unique_ptr<line_style_inf> xline::create_style(const LINE_STYLE_KEY& key)
{
    std::unique_ptr<line_style_inf> s(new line_style_inf());
    // lv_color_hex() ignores the top byte, so 0x80ff0000 gives plain red and the opacity comes
    // from line_opa alone.
    lv_style_set_line_color(&s->style, lv_color_hex(key.line_color));
    lv_style_set_line_width(&s->style, key.line_width);
    lv_style_set_line_rounded(&s->style, key.line_rounded);
    lv_style_set_line_opa(&s->style, key.line_opa);
    return s;
}

bool xline::load(xml_node node, void*)
{
    obj_init(node);
    place_lv();
    m_style_key.line_color = to_color(xattr(node, "line_color", "ff0000"));
    // Width and opacity are held in eight bits, which makes their range 0 to 255; a width of 300
    // would wrap to 44.
    m_style_key.line_width = (uint8_t)atol(xattr(node, "line_width", "2").c_str());
    m_style_key.line_opa = (uint8_t)atol(xattr(node, "line_opa", "255").c_str());
    m_style_key.line_rounded = xattr_is(node, "line_rounded", "true", "true");
    m_p_style_inf = create_style(m_style_key);
    if (p_lv_self)
        lv_obj_add_style(p_lv_self, &m_p_style_inf->style, LV_PART_MAIN);
    set_points(xattr(node, "points", "(0,0)to(1,1)"));
    return true;
}

void xline::exit()
{
    // The object still refers to the points and the style, so it has to go before either is freed.
    xobj::exit();
    m_p_points.reset();
    m_cnt = 0;
    m_style_key = {};
    m_p_style_inf.reset();
}

void xline::take_points(std::unique_ptr<lv_point_t[]> points, uint32_t cnt)
{
    // The assignment frees the previous array while the toolkit still holds its address, so
    // nothing may draw before lv_line_set_points() has passed on the new one.
    m_p_points = std::move(points);
    m_cnt = cnt;
    if (p_lv_self)
        lv_line_set_points(p_lv_self, m_p_points.get(), (uint16_t)m_cnt);
}

void xline::set_points(const std::string& text)
{
    std::vector<std::string> pieces = tsplit(text, "to");
    if (pieces.size() < 2)
        return;
    // The count is later cast to 16 bits; without this cap 65536 points would become 0.
    uint32_t n = pieces.size() < k_max_points ? (uint32_t)pieces.size() : k_max_points;
    // The trailing () zeroes the array, which is what leaves a skipped malformed point at (0,0).
    std::unique_ptr<lv_point_t[]> pts(new lv_point_t[n]());
    for (uint32_t i = 0; i < n; i++) {
        // "(30,40)" splits into "(30" and "40)"; dropping the first character gives 30, and atoi
        // reads 40 from the rest.
        std::vector<std::string> xy = tsplit(pieces[i], ",");
        if (xy.size() != 2) {
            log::d("<xline name=%s points=\"%s\" 格式错误", m_name.c_str(), text.c_str());
            continue;
        }
        // the first part starts with the opening bracket; atoi stops at the closing one
        std::string x_text = xy[0].empty() ? std::string() : xy[0].substr(1);
        pts[i].x = (lv_coord_t)atoi(x_text.c_str());
        pts[i].y = (lv_coord_t)atoi(xy[1].c_str());
    }
    take_points(std::move(pts), n);
}

void xline::set_points(const lv_point_t* points, uint32_t cnt)
{
    if (!points || cnt < 2)
        return;
    if (cnt > k_max_points)
        cnt = k_max_points;
    // The copy is complete before take_points() frees the old array, so a caller may pass this
    // line's own points().
    std::unique_ptr<lv_point_t[]> pts(new lv_point_t[cnt]);
    for (uint32_t i = 0; i < cnt; i++)
        pts[i] = points[i];
    take_points(std::move(pts), cnt);
}

void xline::set_bg_color(lv_color_t color)
{
    if (color.full == m_line_bg_color.full)
        return;
    m_line_bg_color = color;
    xobj::set_bg_color(color);
}

xarc::xarc(xobj* parent) : xobj(parent)
{
    m_type = "xarc";
    bind(lv_arc_create(lv_parent_of(parent)));
    lv_style_init(&m_style);
}

xarc::~xarc()
{
    // The object refers to m_style until it is deleted, so the reset comes second.
    exit();
    lv_style_reset(&m_style);
}

xarc* xarc::CreateSlef(xobj* parent)
{
    return new xarc(parent);
}

bool xarc::load(xml_node node, void*)
{
    obj_init(node);
    // The values are set before the style is added, so the object picks them up then; a later
    // change to an added style would have to be reported to the toolkit.
    lv_style_set_arc_width(&m_style, (lv_coord_t)xattr_int(node, "wide", "1"));
    lv_style_set_arc_color(&m_style, to_lv_color(xattr(node, "color", "dbdbdb")));
    if (p_lv_self)
        lv_obj_add_style(p_lv_self, &m_style, LV_PART_MAIN);
    // The background arc from 0 to 360 closes the ring, while set_angles() sets the indicator arc
    // drawn over it.
    set_bg_angles(0, 360);
    set_rotation((uint16_t)xattr_int(node, "rotation", "0"));
    return true;
}

void xarc::set_rotation(uint16_t degrees)
{
    if (p_lv_self)
        lv_arc_set_rotation(p_lv_self, degrees);
}

void xarc::set_angles(uint16_t start, uint16_t end)
{
    if (p_lv_self)
        lv_arc_set_angles(p_lv_self, start, end);
}

void xarc::set_bg_angles(uint16_t start, uint16_t end)
{
    if (p_lv_self)
        lv_arc_set_bg_angles(p_lv_self, start, end);
}
