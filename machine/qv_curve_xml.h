// The frame-motion curve file "param_curve.xml": per curve family (CAP,
// GARMENT, FLAT) four axis elements and three register sets, each value an
// attribute holding an unsigned 16-bit number. Built like the hoop file:
// opened for one batch and saved when the batch is released.
//
// Threads: any thread; see batch_xml for the batch rules. Readcurve and
// Writecurve work on g_curve_param, which belongs to the thread that loads
// or saves the curves.
#pragma once

#include "machine/qv_batch_xml.h"

class curve_xml : public batch_xml
{
public:
    static curve_xml* Inst();
    static curve_xml* Inst_udisk();
    static bool Release();
    static bool Release_udisk();

    // Curve family type (0 CAP, 1 GARMENT, 2 FLAT) of g_curve_param into
    // the document / from it; any other number does nothing. Missing
    // elements are skipped on write and read as 0.
    void Writecurve(int type);
    void Readcurve(int type);

    static pthread_mutex_t m_lock;

private:
    curve_xml() = default;
    static family s_family;
    // every value of a family in file order: its path, attribute and field
    template <class Fn>
    void visit(int type, Fn fn);
};
