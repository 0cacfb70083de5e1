// The three display layers at the top of every widget tree: windows on the
// active screen, popups on the system layer, top overlays on the top layer.
// Each is a bare widget bound to the toolkit's own layer object, with the
// stored rectangle 0,0,800,1280; the system and top layers start hidden.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "lv_ctl/xobj.h"

enum _E_LAYER : uint32_t {
    E_LAYER_ACT = 0,  // the screen: windows
    E_LAYER_SYS = 1,  // popups
    E_LAYER_TOP = 2,  // top overlays
    E_LAYER_NULL = 3,
};

class Layer
{
public:
    // The layer widget (the instance is made on the first call); null for
    // any other value.
    static xobj* Inst(_E_LAYER e);
    static xobj* act() { return Inst(E_LAYER_ACT); }
    static xobj* sys() { return Inst(E_LAYER_SYS); }
    static xobj* top() { return Inst(E_LAYER_TOP); }
    // Unbinds and destroys the layer widgets (the toolkit's layers stay).
    static void delete_Inst();

private:
    Layer();
    ~Layer();

    xobj* p_act;
    xobj* p_sys;
    xobj* p_top;
    static Layer* s_p_layer;
};
