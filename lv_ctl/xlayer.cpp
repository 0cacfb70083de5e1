// The display layers.
//
// Threads: main-loop thread only.
#include "lv_ctl/xlayer.h"

// Wraps the toolkit's three layer objects in widgets that are created together on the first Inst()
// call and kept until delete_Inst(). Pointers from Inst() end with that call, and a later Inst()
// builds a new set.
Layer* Layer::s_p_layer = nullptr;

namespace
{

const int32_t k_screen_w = 800;
const int32_t k_screen_h = 1280;

xobj* layer_widget(lv_obj_t* lv_layer, bool hidden)
{
    xobj* w = new xobj(nullptr);
    w->set_rect(Rect(0, 0, k_screen_w, k_screen_h));  // stored only: the layer is not moved
    w->bind(lv_layer);
    // Must follow bind(): without an object, hide() would only record the state.
    if (hidden)
        w->hide();
    return w;
}

void drop(xobj* w)
{
    // Otherwise the destructor's exit() would delete the toolkit's own layer.
    w->unbind();
    delete w;
}

}  // namespace

Layer::Layer()
    : p_act(layer_widget(lv_scr_act(), false)), p_sys(layer_widget(lv_layer_sys(), true)),
      p_top(layer_widget(lv_layer_top(), true))
{
}

Layer::~Layer()
{
    drop(p_act);
    drop(p_sys);
    drop(p_top);
}

xobj* Layer::Inst(_E_LAYER e)
{
    if (!s_p_layer)
        s_p_layer = new Layer();
    switch (e) {
    case E_LAYER_ACT: return s_p_layer->p_act;
    case E_LAYER_SYS: return s_p_layer->p_sys;
    case E_LAYER_TOP: return s_p_layer->p_top;
    default: return nullptr;
    }
}

void Layer::delete_Inst()
{
    delete s_p_layer;
    s_p_layer = nullptr;
}
