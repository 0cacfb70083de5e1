// The hoop file "param_frame.xml": one element per hoop (named by the hoop
// number, SEQUINS_EMBBOARD_CAP1 .. SEQUINS_EMBBOARD_OTHER) whose FRAME_BASE
// child holds the seven stored fields of its _EMB_FRAME record. Opened for
// one batch and saved when the batch is released (see batch_xml).
//
// Threads: any thread; see batch_xml for the batch rules.
#pragma once

#include "machine/qv_batch_xml.h"
#include "machine/qv_devparam.h"

class frame_xml : public batch_xml
{
public:
    // The internal file / its U-disk copy with m_lock held, or null.
    static frame_xml* Inst();
    static frame_xml* Inst_udisk();
    // Saves and closes the batch the calling thread opened; false when none
    // is open or the save failed.
    static bool Release();
    static bool Release_udisk();

    // Hoop number type (0 to 23) into the document; elements are never
    // created, so a hoop missing from the file is not written.
    void WriteFrame(int type, const _EMB_FRAME* frame);
    // The seven stored fields of the record from hoop number type; missing
    // values read as 0. The record's array is left as it is.
    void ReadFrame(int type, _EMB_FRAME* frame);

    static pthread_mutex_t m_lock;

private:
    frame_xml() = default;
    static family s_family;
};
