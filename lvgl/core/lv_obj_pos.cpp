// Object geometry, applied at once: sizes (plain, percentage, content),
// alignment within the parent's content area, scrolling offsets, and the
// invalidation of old and new areas when an object moves.
//
// Threads: the toolkit's thread only.
#include "lv_obj_pos.h"

#include "lv_disp.h"
#include "lv_obj.h"

// True only for the content marker itself; percentages and plain sizes take the other branches of
// the resolvers.
static bool is_content(lv_coord_t v)
{
    return v == LV_SIZE_CONTENT;
}

// Distance from the object's outer left edge to its content. Children are placed from there, so
// conversions between screen and parent coordinates must take it off or add it.
static lv_coord_t border_pad_left(const lv_obj_t* o)
{
    return (lv_coord_t)(lv_obj_get_style_pad_left(o, LV_PART_MAIN) +
                        lv_obj_get_style_border_width(o, LV_PART_MAIN));
}

static lv_coord_t border_pad_top(const lv_obj_t* o)
{
    return (lv_coord_t)(lv_obj_get_style_pad_top(o, LV_PART_MAIN) +
                        lv_obj_get_style_border_width(o, LV_PART_MAIN));
}

// The size is asked for by event: handlers write into p, and with none answering the result is 0.
// The const is cast away because the event call takes a mutable object.
lv_coord_t lv_obj_get_self_width(const lv_obj_t* obj)
{
    lv_point_t p = {0, 0};
    lv_event_send((lv_obj_t*)obj, LV_EVENT_GET_SELF_SIZE, &p);
    return p.x;
}

lv_coord_t lv_obj_get_self_height(const lv_obj_t* obj)
{
    lv_point_t p = {0, 0};
    lv_event_send((lv_obj_t*)obj, LV_EVENT_GET_SELF_SIZE, &p);
    return p.y;
}

// Declared early because the sizing is mutually recursive: content_w asks resolve_w for each
// child, which returns to content_w when that child is itself sized by its content.
static lv_coord_t resolve_w(const lv_obj_t* obj);
static lv_coord_t resolve_h(const lv_obj_t* obj);

// Children left out here neither stretch a content-sized parent nor add to its scrollable bottom.
static bool child_counts(const lv_obj_t* c)
{
    return !lv_obj_has_flag_any(c, LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING | LV_OBJ_FLAG_IGNORE_LAYOUT);
}

// With these alignments x_set is a distance from the left content edge, so it takes up room in a
// content-sized parent. For centred and right alignments content_w counts the child's width alone.
static bool aligned_left(lv_align_t a)
{
    return a == LV_ALIGN_DEFAULT || a == LV_ALIGN_TOP_LEFT || a == LV_ALIGN_LEFT_MID ||
           a == LV_ALIGN_BOTTOM_LEFT;
}

static bool aligned_top(lv_align_t a)
{
    return a == LV_ALIGN_DEFAULT || a == LV_ALIGN_TOP_LEFT || a == LV_ALIGN_TOP_MID ||
           a == LV_ALIGN_TOP_RIGHT;
}

// Takes the wider of the children's reach and the object's own content, then adds padding and
// border. A child at x 10 with width 50 reaches 60; with a self width of 30, paddings of 5 and a
// border of 1 the result is 60 + 6 + 6 = 72.
static lv_coord_t content_w(const lv_obj_t* obj)
{
    lv_coord_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    lv_coord_t pl = (lv_coord_t)(lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + bw);
    lv_coord_t pr = (lv_coord_t)(lv_obj_get_style_pad_right(obj, LV_PART_MAIN) + bw);
    int32_t child = 0;
    for (const lv_obj_t* c : obj->children) {
        // A percentage child takes its width from the parent's, so counting it here would make the
        // parent's width depend on itself.
        if (!child_counts(c) || LV_COORD_IS_PCT(c->w_set))
            continue;
        int32_t w = resolve_w(c);
        child = LV_MAX(child, (aligned_left(c->align) ? c->x_set : 0) + w);
    }
    int32_t self = lv_obj_get_self_width(obj);
    return (lv_coord_t)(LV_MAX(child, self) + pl + pr);
}

// When refr_tree sizes obj, its new width is already in coords at this point, so a self-size
// handler can measure its height against that width.
static lv_coord_t content_h(const lv_obj_t* obj)
{
    lv_coord_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    lv_coord_t pt = (lv_coord_t)(lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + bw);
    lv_coord_t pb = (lv_coord_t)(lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) + bw);
    int32_t child = 0;
    for (const lv_obj_t* c : obj->children) {
        if (!child_counts(c) || LV_COORD_IS_PCT(c->h_set))
            continue;
        int32_t h = resolve_h(c);
        child = LV_MAX(child, (aligned_top(c->align) ? c->y_set : 0) + h);
    }
    int32_t self = lv_obj_get_self_height(obj);
    return (lv_coord_t)(LV_MAX(child, self) + pt + pb);
}

// A size limit of the styles: plain or a percentage of the parent's content.
static int32_t limit_of(lv_coord_t v, int32_t parent_content)
{
    return LV_COORD_IS_PCT(v) ? parent_content * LV_COORD_GET_PCT(v) / 100 : v;
}

// Keeps a size within the min/max style limits (the minimum wins).
static lv_coord_t clamp_size(int32_t size, lv_coord_t min_v, lv_coord_t max_v, int32_t parent_content)
{
    int32_t hi = limit_of(max_v, parent_content), lo = limit_of(min_v, parent_content);
    // For a size of 300, a maximum of 50% of 400 and a minimum of 250, the maximum first cuts it
    // to 200 and the minimum then lifts it to 250.
    return (lv_coord_t)LV_MAX(lo, LV_MIN(size, hi));
}

// A parent's content box as its children's geometry reads it.
struct parent_box {
    int32_t cw, ch;     // content width and height
    int32_t left, top;  // border and padding before the content
};

// Derived from the parent's current coords, so the parent must have its size before its children
// are resolved. With width 200, paddings of 10 and a border of 2, cw is 200 - 20 - 4 = 176 and
// left is 12.
static parent_box box_of(const lv_obj_t* p)
{
    lv_coord_t bw = lv_obj_get_style_border_width(p, LV_PART_MAIN);
    lv_coord_t pl = lv_obj_get_style_pad_left(p, LV_PART_MAIN),
               pr = lv_obj_get_style_pad_right(p, LV_PART_MAIN);
    lv_coord_t pt = lv_obj_get_style_pad_top(p, LV_PART_MAIN),
               pb = lv_obj_get_style_pad_bottom(p, LV_PART_MAIN);
    parent_box b;
    b.cw = (lv_coord_t)(lv_obj_get_width(p) - pl - pr - 2 * bw);
    b.ch = (lv_coord_t)(lv_obj_get_height(p) - pt - pb - 2 * bw);
    b.left = (lv_coord_t)(pl + bw);
    b.top = (lv_coord_t)(pt + bw);
    return b;
}

// Turns the stored width into pixels: 50% of a content width of 176 is 88, the content marker is
// measured, and a plain value is used as is. All three then go through the style limits, whose
// percentages use the same content width.
static lv_coord_t resolve_w_in(const lv_obj_t* obj, const parent_box& b)
{
    int32_t pc = b.cw;
    int32_t w = obj->w_set;
    if (LV_COORD_IS_PCT(obj->w_set))
        w = pc * LV_COORD_GET_PCT(obj->w_set) / 100;
    else if (is_content(obj->w_set))
        w = content_w(obj);
    return clamp_size(w, lv_obj_get_style_min_width(obj, LV_PART_MAIN),
                      lv_obj_get_style_max_width(obj, LV_PART_MAIN), pc);
}

static lv_coord_t resolve_h_in(const lv_obj_t* obj, const parent_box& b)
{
    int32_t pc = b.ch;
    int32_t h = obj->h_set;
    if (LV_COORD_IS_PCT(obj->h_set))
        h = pc * LV_COORD_GET_PCT(obj->h_set) / 100;
    else if (is_content(obj->h_set))
        h = content_h(obj);
    return clamp_size(h, lv_obj_get_style_min_height(obj, LV_PART_MAIN),
                      lv_obj_get_style_max_height(obj, LV_PART_MAIN), pc);
}

static lv_coord_t resolve_w(const lv_obj_t* obj)
{
    // A screen takes the display's resolution; its stored width and style limits are not
    // consulted.
    if (!obj->parent)
        return lv_disp_get_hor_res(obj->disp);
    return resolve_w_in(obj, box_of(obj->parent));
}

static lv_coord_t resolve_h(const lv_obj_t* obj)
{
    if (!obj->parent)
        return lv_disp_get_ver_res(obj->disp);
    return resolve_h_in(obj, box_of(obj->parent));
}

// Where a w x h object sits in a content area of cw x ch for an alignment
// inside it (any other alignment: the top left corner).
static lv_point_t inner_align_ofs(lv_align_t align, int32_t cw, int32_t ch, int32_t w, int32_t h)
{
    // The halves are taken separately, which decides the rounding: cw 100 and w 51 give 50 - 25 =
    // 25, where halving the difference would give 24. An object larger than the area gets a
    // negative offset and sticks out on both sides.
    int32_t mid_x = cw / 2 - w / 2, right = cw - w, mid_y = ch / 2 - h / 2, bottom = ch - h;
    int32_t x = 0, y = 0;
    switch (align) {
    case LV_ALIGN_TOP_MID: x = mid_x; break;
    case LV_ALIGN_TOP_RIGHT: x = right; break;
    case LV_ALIGN_BOTTOM_LEFT: y = bottom; break;
    case LV_ALIGN_BOTTOM_MID:
        x = mid_x;
        y = bottom;
        break;
    case LV_ALIGN_BOTTOM_RIGHT:
        x = right;
        y = bottom;
        break;
    case LV_ALIGN_LEFT_MID: y = mid_y; break;
    case LV_ALIGN_RIGHT_MID:
        x = right;
        y = mid_y;
        break;
    case LV_ALIGN_CENTER:
        x = mid_x;
        y = mid_y;
        break;
    default: break;
    }
    return {(lv_coord_t)x, (lv_coord_t)y};
}

// Moves the object without resizing it, so coords must already span the final width and height.
// The box b is read only when there is a parent.
static void place(lv_obj_t* obj, const parent_box* b)
{
    lv_obj_t* p = obj->parent;
    lv_coord_t w = lv_area_get_width(&obj->coords), h = lv_area_get_height(&obj->coords);
    int32_t x = obj->x_set, y = obj->y_set;
    if (!p) {
        obj->coords.x1 = 0;
        obj->coords.y1 = 0;
    } else {
        lv_point_t ofs = inner_align_ofs(obj->align, b->cw, b->ch, w, h);
        x += ofs.x + p->coords.x1 + b->left;
        y += ofs.y + p->coords.y1 + b->top;
        // Scrolling shifts ordinary children against the scroll offset; a floating child keeps its
        // place in the parent.
        if (!lv_obj_has_flag(obj, LV_OBJ_FLAG_FLOATING)) {
            x -= p->scroll_x;
            y -= p->scroll_y;
        }
        obj->coords.x1 = (lv_coord_t)x;
        obj->coords.y1 = (lv_coord_t)y;
    }
    // The far corner is inclusive: x1 = 10 with w = 5 ends at x2 = 14.
    obj->coords.x2 = (lv_coord_t)(obj->coords.x1 + w - 1);
    obj->coords.y2 = (lv_coord_t)(obj->coords.y1 + h - 1);
}

// The parent's content box is read once an object: nothing between its
// size and its place changes the parent.
static void refr_tree(lv_obj_t* obj)
{
    // Kept for the comparison, for marking the area being left, and as the parameter of the size
    // event.
    lv_area_t old = obj->coords;
    parent_box b = {};
    if (obj->parent)
        b = box_of(obj->parent);
    lv_coord_t w = obj->parent ? resolve_w_in(obj, b) : lv_disp_get_hor_res(obj->disp);
    // The width is known before the height: wrapped text needs it.
    obj->coords.x2 = (lv_coord_t)(obj->coords.x1 + w - 1);
    lv_coord_t h = obj->parent ? resolve_h_in(obj, b) : lv_disp_get_ver_res(obj->disp);
    obj->coords.y2 = (lv_coord_t)(obj->coords.y1 + h - 1);
    place(obj, &b);
    bool moved = !_lv_area_is_equal(&old, &obj->coords);
    if (moved) {
        lv_area_t now = obj->coords;
        // lv_obj_invalidate works from obj->coords, so the old ones are put back for one call.
        // Without that the place the object leaves would not be marked for redrawing.
        obj->coords = old;
        lv_obj_invalidate(obj);
        obj->coords = now;
        lv_obj_invalidate(obj);
        // A plain move sends no event. When the event does go out, obj has its new geometry but
        // its children have not been walked yet.
        if (lv_area_get_width(&old) != w || lv_area_get_height(&old) != h)
            lv_event_send(obj, LV_EVENT_SIZE_CHANGED, &old);
    }
    // The children are walked even if obj did not move, since their own settings may have changed.
    // The size is read again on each pass because an event handler may add a child, which could
    // invalidate the iterators of a range loop.
    for (size_t i = 0; i < obj->children.size(); i++)
        refr_tree(obj->children[i]);
}

// Starts at 1 because a new screen's stamp is 0, which makes its first layout update differ and so
// do a walk.
static uint32_t s_stale = 1;

void _lv_obj_layout_stale(void)
{
    s_stale++;
}

// Both counts only grow: an unchanged sum is no change of either.
static uint32_t layout_stamp(void)
{
    return s_stale + _lv_style_change_count();
}

// Every position, size and alignment setter here stores its values first and then comes through
// this function, which applies them at once. When it returns early the stored values remain for a
// later walk to pick up.
void lv_obj_refr_geom(lv_obj_t* obj)
{
    if (!obj || obj->being_deleted)
        return;
    // No second walk starts on an object already being walked; the change is counted instead, so a
    // later lv_obj_update_layout sees it. An object under construction needs no count.
    if (obj->layout_busy) {
        if (obj->layout_busy == LV_OBJ_LAYOUT_WALKING)
            _lv_obj_layout_stale();
        return;
    }
    lv_obj_t* top = obj;
    // A content-sized ancestor may change with obj, so the walk starts at the highest one in an
    // unbroken chain. For a label in a content-sized row in a content-sized column on a screen of
    // plain size, it starts at the column.
    while (top->parent && (is_content(top->parent->w_set) || is_content(top->parent->h_set))) {
        // The climb stops below a busy ancestor and only the part beneath it is refreshed now. If
        // that ancestor is being walked, the count records that its own size may need another
        // look.
        if (top->parent->layout_busy) {
            if (top->parent->layout_busy == LV_OBJ_LAYOUT_WALKING)
                _lv_obj_layout_stale();
            break;
        }
        top = top->parent;
    }
    // Only the starting object carries the mark, not its descendants; a nested call finds it by
    // being for this object or by climbing to it.
    top->layout_busy = LV_OBJ_LAYOUT_WALKING;
    refr_tree(top);
    top->layout_busy = 0;
}

// A parent with plain or percentage sizes does not depend on its children, so nothing is done for
// it; a null parent is accepted.
void _lv_obj_child_geom_changed(lv_obj_t* parent)
{
    if (parent && (is_content(parent->w_set) || is_content(parent->h_set)))
        lv_obj_refr_geom(parent);
}

// The self size matters only to a content-sized object. A true result says that a refresh was
// asked for, not that the size changed or that the refresh could run at once.
bool lv_obj_refresh_self_size(lv_obj_t* obj)
{
    if (!is_content(obj->w_set) && !is_content(obj->h_set))
        return false;
    lv_obj_refr_geom(obj);
    return true;
}

void lv_obj_mark_layout_as_dirty(lv_obj_t* obj)
{
    lv_obj_refr_geom(obj);
}

void lv_obj_update_layout(const lv_obj_t* obj)
{
    lv_obj_t* scr = lv_obj_get_screen(obj);
    // The busy test lets event handlers ask for a layout update during the screen's own walk
    // without recursing into it.
    if (!scr || scr->layout_busy)
        return;
    // Taken before the walk so that changes made by handlers during it show up. If it was 7 and a
    // handler raises it to 8, the screen stores 0 and the next call walks again; otherwise it
    // stores 7 and repeated calls return at once.
    const uint32_t before = layout_stamp();
    if (scr->layout_stamp == before)
        return;
    lv_obj_refr_geom(scr);
    // a change made during the walk leaves the screen to be walked again
    scr->layout_stamp = layout_stamp() == before ? before : 0;
}

// Both coordinates are stored before the single refresh, so the object does not pass through a
// position with only one of them changed.
void lv_obj_set_pos(lv_obj_t* obj, lv_coord_t x, lv_coord_t y)
{
    obj->x_set = x;
    obj->y_set = y;
    lv_obj_refr_geom(obj);
}

void lv_obj_set_x(lv_obj_t* obj, lv_coord_t x)
{
    lv_obj_set_pos(obj, x, obj->y_set);
}
void lv_obj_set_y(lv_obj_t* obj, lv_coord_t y)
{
    lv_obj_set_pos(obj, obj->x_set, y);
}

// Percentages and the content marker are stored unresolved, which lets each later walk work them
// out again from the parent or the children.
void lv_obj_set_size(lv_obj_t* obj, lv_coord_t w, lv_coord_t h)
{
    obj->w_set = w;
    obj->h_set = h;
    lv_obj_refr_geom(obj);
}

void lv_obj_set_width(lv_obj_t* obj, lv_coord_t w)
{
    lv_obj_set_size(obj, w, obj->h_set);
}
void lv_obj_set_height(lv_obj_t* obj, lv_coord_t h)
{
    lv_obj_set_size(obj, obj->w_set, h);
}

void lv_obj_set_align(lv_obj_t* obj, lv_align_t align)
{
    obj->align = align;
    lv_obj_refr_geom(obj);
}

// The offsets are kept together with the alignment and applied again on each walk, so the object
// follows later size changes of its parent. Alignments outside the parent fall back to its top
// left corner.
void lv_obj_align(lv_obj_t* obj, lv_align_t align, lv_coord_t x_ofs, lv_coord_t y_ofs)
{
    obj->align = align;
    obj->x_set = x_ofs;
    obj->y_set = y_ofs;
    lv_obj_refr_geom(obj);
}

// Works out a position once, from the current coords of both objects, and stores it as a plain top
// left offset. The object therefore does not follow base when that moves or resizes later.
void lv_obj_align_to(lv_obj_t* obj, const lv_obj_t* base, lv_align_t align, lv_coord_t x_ofs,
                     lv_coord_t y_ofs)
{
    lv_obj_t* parent = obj->parent;
    // Without a base the parent is used; a screen has no parent to be placed in and is left alone.
    if (!base)
        base = parent;
    if (!base || !parent)
        return;
    int32_t bleft = border_pad_left(base), btop = border_pad_top(base);
    int32_t bcw = lv_obj_get_content_width(base), bch = lv_obj_get_content_height(base);
    int32_t bw = lv_obj_get_width(base), bh = lv_obj_get_height(base);
    int32_t w = lv_obj_get_width(obj), h = lv_obj_get_height(obj);
    int32_t x = 0, y = 0;
    // x and y are first measured from base's outer top left corner. For LV_ALIGN_OUT_BOTTOM_MID
    // with a base of 100 x 40 and an object 60 wide they are 50 - 30 = 20 and 40.
    switch (align) {
    case LV_ALIGN_OUT_TOP_LEFT:
        x = 0;
        y = -h;
        break;
    case LV_ALIGN_OUT_TOP_MID:
        x = bw / 2 - w / 2;
        y = -h;
        break;
    case LV_ALIGN_OUT_TOP_RIGHT:
        x = bw - w;
        y = -h;
        break;
    case LV_ALIGN_OUT_BOTTOM_LEFT:
        x = 0;
        y = bh;
        break;
    case LV_ALIGN_OUT_BOTTOM_MID:
        x = bw / 2 - w / 2;
        y = bh;
        break;
    case LV_ALIGN_OUT_BOTTOM_RIGHT:
        x = bw - w;
        y = bh;
        break;
    case LV_ALIGN_OUT_LEFT_TOP:
        x = -w;
        y = 0;
        break;
    case LV_ALIGN_OUT_LEFT_MID:
        x = -w;
        y = bh / 2 - h / 2;
        break;
    case LV_ALIGN_OUT_LEFT_BOTTOM:
        x = -w;
        y = bh - h;
        break;
    case LV_ALIGN_OUT_RIGHT_TOP:
        x = bw;
        y = 0;
        break;
    case LV_ALIGN_OUT_RIGHT_MID:
        x = bw;
        y = bh / 2 - h / 2;
        break;
    case LV_ALIGN_OUT_RIGHT_BOTTOM:
        x = bw;
        y = bh - h;
        break;
    // Inside alignments refer to base's content area, so its border and padding are added to get
    // back to the outer corner.
    default: {
        lv_point_t ofs = inner_align_ofs(align, bcw, bch, w, h);
        x = ofs.x + bleft;
        y = ofs.y + btop;
        break;
    }
    }
    // Goes from base's corner to screen coordinates and then into the parent's content, undoing
    // what place() adds. With x = 20, base at 120, the parent at 100, a left inset of 10 and no
    // scroll the result is 30, and place() yields 100 + 10 + 30 = 140, which is 20 right of base.
    x += x_ofs + base->coords.x1 - parent->coords.x1 + parent->scroll_x - border_pad_left(parent);
    y += y_ofs + base->coords.y1 - parent->coords.y1 + parent->scroll_y - border_pad_top(parent);
    // The offsets already include the alignment; keeping the old one would make place() add its
    // shift a second time.
    obj->align = LV_ALIGN_TOP_LEFT;
    lv_obj_set_pos(obj, (lv_coord_t)x, (lv_coord_t)y);
}

// Reports where the object really is in its parent's content, not the stored x_set: a centred
// object with x_set 0 returns its centring offset. Adding the scroll offset back keeps the result
// steady while the parent scrolls.
lv_coord_t lv_obj_get_x(const lv_obj_t* obj)
{
    const lv_obj_t* p = obj->parent;
    if (!p)
        return obj->coords.x1;
    return (lv_coord_t)(obj->coords.x1 - p->coords.x1 + p->scroll_x - border_pad_left(p));
}

lv_coord_t lv_obj_get_y(const lv_obj_t* obj)
{
    const lv_obj_t* p = obj->parent;
    if (!p)
        return obj->coords.y1;
    return (lv_coord_t)(obj->coords.y1 - p->coords.y1 + p->scroll_y - border_pad_top(p));
}

// One past the last column, unlike the inclusive coords.x2: x 10 and width 5 give 15.
lv_coord_t lv_obj_get_x2(const lv_obj_t* obj)
{
    return (lv_coord_t)(lv_obj_get_x(obj) + lv_obj_get_width(obj));
}
lv_coord_t lv_obj_get_y2(const lv_obj_t* obj)
{
    return (lv_coord_t)(lv_obj_get_y(obj) + lv_obj_get_height(obj));
}
lv_coord_t lv_obj_get_width(const lv_obj_t* obj)
{
    return lv_area_get_width(&obj->coords);
}
lv_coord_t lv_obj_get_height(const lv_obj_t* obj)
{
    return lv_area_get_height(&obj->coords);
}

lv_coord_t lv_obj_get_content_width(const lv_obj_t* obj)
{
    lv_coord_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    return (lv_coord_t)(lv_obj_get_width(obj) - lv_obj_get_style_pad_left(obj, LV_PART_MAIN) -
                        lv_obj_get_style_pad_right(obj, LV_PART_MAIN) - 2 * bw);
}

lv_coord_t lv_obj_get_content_height(const lv_obj_t* obj)
{
    lv_coord_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    return (lv_coord_t)(lv_obj_get_height(obj) - lv_obj_get_style_pad_top(obj, LV_PART_MAIN) -
                        lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) - 2 * bw);
}

void lv_obj_get_coords(const lv_obj_t* obj, lv_area_t* coords)
{
    *coords = obj->coords;
}

// Both corners stay inclusive. For columns 0 to 99, paddings of 10 and a border of 2 the content
// runs from 12 to 87, which is 76 columns, as lv_obj_get_content_width also computes.
void lv_obj_get_content_coords(const lv_obj_t* obj, lv_area_t* area)
{
    lv_coord_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    *area = obj->coords;
    area->x1 = (lv_coord_t)(area->x1 + lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + bw);
    area->x2 = (lv_coord_t)(area->x2 - lv_obj_get_style_pad_right(obj, LV_PART_MAIN) - bw);
    area->y1 = (lv_coord_t)(area->y1 + lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + bw);
    area->y2 = (lv_coord_t)(area->y2 - lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) - bw);
}

// Scrolling

void lv_obj_set_scrollbar_mode(lv_obj_t* obj, uint8_t mode)
{
    obj->scrollbar_mode = mode;
    // The mode does not enter into any geometry here, so a redraw is enough.
    lv_obj_invalidate(obj);
}

uint8_t lv_obj_get_scrollbar_mode(const lv_obj_t* obj)
{
    return obj->scrollbar_mode;
}

static lv_coord_t children_bottom(const lv_obj_t* obj)
{
    // Remains LV_COORD_MIN when no child counts, which the caller takes as nothing to scroll.
    lv_coord_t b = LV_COORD_MIN;
    for (const lv_obj_t* c : obj->children) {
        if (child_counts(c))
            b = LV_MAX(b, c->coords.y2);
    }
    return b;
}

lv_coord_t lv_obj_get_scroll_x(const lv_obj_t* obj)
{
    return obj->scroll_x;
}
lv_coord_t lv_obj_get_scroll_y(const lv_obj_t* obj)
{
    return obj->scroll_y;
}
lv_coord_t lv_obj_get_scroll_top(const lv_obj_t* obj)
{
    return obj->scroll_y;
}

lv_coord_t lv_obj_get_scroll_bottom(const lv_obj_t* obj)
{
    lv_coord_t b = children_bottom(obj);
    if (b == LV_COORD_MIN)
        return 0;
    lv_coord_t pad = (lv_coord_t)(lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) +
                                  lv_obj_get_style_border_width(obj, LV_PART_MAIN));
    // The children's coords already include the scrolling, so the rest shrinks as the object
    // scrolls down. A last child ending at 250, a bottom inset of 10 and an object ending at 199
    // leave 61; content that fits gives 0.
    return (lv_coord_t)LV_MAX(0, b + pad - obj->coords.y2);
}

// The deltas move the content, so the offsets change by the opposite sign: from scroll_y 30, a dy
// of -20 gives 50 and the children rise by 20. The jump is immediate whatever anim_en says, and
// the offsets are not limited to the content's extent.
void lv_obj_scroll_by(lv_obj_t* obj, lv_coord_t dx, lv_coord_t dy, lv_anim_enable_t anim_en)
{
    (void)anim_en;
    if (dx == 0 && dy == 0)
        return;
    obj->scroll_x = (lv_coord_t)(obj->scroll_x - dx);
    obj->scroll_y = (lv_coord_t)(obj->scroll_y - dy);
    // The offsets are set before this loop because place() reads them from the parent.
    for (lv_obj_t* c : obj->children)
        lv_obj_refr_geom(c);
    lv_obj_invalidate(obj);
    // Sent last, so handlers find the new offsets with the children's refresh already requested.
    lv_event_send(obj, LV_EVENT_SCROLL, nullptr);
}

void lv_obj_scroll_to_y(lv_obj_t* obj, lv_coord_t y, lv_anim_enable_t anim_en)
{
    // The difference is turned round to suit lv_obj_scroll_by: from 30 to 50 it passes -20. Asking
    // for the current offset passes 0, which causes no redraw and no event.
    lv_obj_scroll_by(obj, 0, (lv_coord_t)(obj->scroll_y - y), anim_en);
}

void lv_obj_scroll_to_x(lv_obj_t* obj, lv_coord_t x, lv_anim_enable_t anim_en)
{
    lv_obj_scroll_by(obj, (lv_coord_t)(obj->scroll_x - x), 0, anim_en);
}

// Invalidation

bool lv_obj_area_is_visible(const lv_obj_t* obj, lv_area_t* area)
{
    // Inside a subtree being deleted only its root, whose parent stays, can still pass; this
    // avoids separate redraw requests for the descendants.
    if (obj->being_deleted && obj->parent && obj->parent->being_deleted)
        return false;
    lv_obj_t* scr = lv_obj_get_screen(obj);
    lv_disp_t* d = scr ? scr->disp : nullptr;
    // Only the active and previous screens and the two layers can be seen; an object on another
    // screen is rejected before any clipping.
    if (!d || (scr != d->act_scr && scr != d->prev_scr && scr != d->top_layer && scr != d->sys_layer))
        return false;
    lv_area_t obj_ext = obj->coords;
    lv_area_increase(&obj_ext, obj->ext_draw_size, obj->ext_draw_size);
    // The caller's area is clipped in place, here and by the ancestors below, and may have been
    // altered even when the result is false.
    if (!_lv_area_intersect(area, area, &obj_ext))
        return false;
    for (const lv_obj_t* o = obj; o; o = o->parent) {
        if (lv_obj_has_flag(o, LV_OBJ_FLAG_HIDDEN))
            return false;
        // Each ancestor cuts the area to its plain coords, so a shadow reaching past its parent is
        // trimmed. LV_OBJ_FLAG_OVERFLOW_VISIBLE lifts the cut of that ancestor only; those above
        // it still clip.
        if (o != obj && !lv_obj_has_flag(o, LV_OBJ_FLAG_OVERFLOW_VISIBLE) &&
            !_lv_area_intersect(area, area, &o->coords))
            return false;
    }
    return true;
}

bool lv_obj_is_visible(const lv_obj_t* obj)
{
    // The widest possible area, so that only the object and its ancestors limit the test.
    lv_area_t a = {LV_COORD_MIN, LV_COORD_MIN, LV_COORD_MAX, LV_COORD_MAX};
    return lv_obj_area_is_visible(obj, &a);
}

void lv_obj_invalidate_area(const lv_obj_t* obj, const lv_area_t* area)
{
    // A copy, because the visibility test narrows its argument; what reaches the display is just
    // the part that can be seen.
    lv_area_t a = *area;
    lv_area_t c = obj->coords;
    lv_area_increase(&c, obj->ext_draw_size, obj->ext_draw_size);
    if (!_lv_area_intersect(&a, &a, &c))
        return;
    if (lv_obj_area_is_visible(obj, &a))
        _lv_inv_area(lv_obj_get_disp(obj), &a);
}

void lv_obj_invalidate(const lv_obj_t* obj)
{
    if (!obj)
        return;
    lv_area_t a = obj->coords;
    // Shadows and outlines are drawn outside coords, so the marked area is grown to include them.
    lv_area_increase(&a, obj->ext_draw_size, obj->ext_draw_size);
    lv_obj_invalidate_area(obj, &a);
}

lv_coord_t _lv_obj_get_ext_draw_size(const lv_obj_t* obj)
{
    return obj->ext_draw_size;
}

void lv_obj_refresh_ext_draw_size(lv_obj_t* obj)
{
    // Starts from 0 on each call so that the reach can shrink as well as grow; with no handler
    // answering it becomes 0.
    lv_coord_t s = 0;
    lv_event_send(obj, LV_EVENT_REFR_EXT_DRAW_SIZE, &s);
    if (s != obj->ext_draw_size) {
        // Marked once with the old reach and once with the new. When it drops from 19 to 5, the
        // first call is what gets the outer ring of the former shadow redrawn.
        lv_obj_invalidate(obj);
        obj->ext_draw_size = s;
        lv_obj_invalidate(obj);
    }
}
