/*
 * Makes a design's record by running the thumbnail maker over the file, chunk by chunk, until it
 * reports the end. The picture is drawn straight into the record's image; the figures are copied
 * from the maker's summary after the loop.
 */
#include "design/qv_sidecar_build.h"

#include <memory>

#include "design/qv_sidecar.h"
#include "design/qv_usb_thumb.h"
#include "uilt/busy_hook.h"

void emb_sidecar_build(const char* path, const FILINFO& entry, uint16_t w, uint16_t h, _EMB_INFO* rec)
{
    InitEmbInfo(1, rec);
    std::unique_ptr<Usb_Load> load(new Usb_Load());
    usb_thumb_file file;
    initusbload(reinterpret_cast<const uint8_t*>(path), &entry, load.get(),
                reinterpret_cast<uint32_t*>(rec->image), w, h);
    while (!usb_load_finished(load.get())) {
        busy_repaint();
        drawusbbreviary(&file, load.get());
    }
    usb_thumb_close(&file);
    _EMB_BASE& b = rec->emb_base;
    const Flower_Info& f = load->flw_info;
    set_emb_base_figures(f, &b);
    b.mem_No = 1;
    b.filesize = entry.fsize;
}
