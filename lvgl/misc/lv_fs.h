// File-system drives: a letter, a driver with open/read/seek/tell/close,
// and the path map through which drive paths reach the host's files.
//
// "X/abs/path" and "X:/abs/path" both name "/abs/path" on drive X, the
// root file system (registered by lv_init()).
//
// Threads: the toolkit's thread only; lv_fs_set_path_map() before lv_init().
#pragma once

#include <string>

#include "lv_types.h"

typedef uint8_t lv_fs_res_t;
enum {
    LV_FS_RES_OK = 0,
    LV_FS_RES_HW_ERR,
    LV_FS_RES_FS_ERR,
    LV_FS_RES_NOT_EX,
    LV_FS_RES_FULL,
    LV_FS_RES_LOCKED,
    LV_FS_RES_DENIED,
    LV_FS_RES_BUSY,
    LV_FS_RES_TOUT,
    LV_FS_RES_NOT_IMP,
    LV_FS_RES_OUT_OF_MEM,
    LV_FS_RES_INV_PARAM,
    LV_FS_RES_UNKNOWN,
};

typedef uint8_t lv_fs_mode_t;
enum { LV_FS_MODE_WR = 0x01, LV_FS_MODE_RD = 0x02 };

typedef enum { LV_FS_SEEK_SET = 0x00, LV_FS_SEEK_CUR = 0x01, LV_FS_SEEK_END = 0x02 } lv_fs_whence_t;

typedef struct _lv_fs_drv_t {
    char letter;
    uint16_t cache_size;
    bool (*ready_cb)(struct _lv_fs_drv_t* drv);
    void* (*open_cb)(struct _lv_fs_drv_t* drv, const char* path, lv_fs_mode_t mode);
    lv_fs_res_t (*close_cb)(struct _lv_fs_drv_t* drv, void* file_p);
    lv_fs_res_t (*read_cb)(struct _lv_fs_drv_t* drv, void* file_p, void* buf, uint32_t btr, uint32_t* br);
    lv_fs_res_t (*write_cb)(struct _lv_fs_drv_t* drv, void* file_p, const void* buf, uint32_t btw,
                            uint32_t* bw);
    lv_fs_res_t (*seek_cb)(struct _lv_fs_drv_t* drv, void* file_p, uint32_t pos, lv_fs_whence_t whence);
    lv_fs_res_t (*tell_cb)(struct _lv_fs_drv_t* drv, void* file_p, uint32_t* pos_p);
    void* (*dir_open_cb)(struct _lv_fs_drv_t* drv, const char* path);
    lv_fs_res_t (*dir_read_cb)(struct _lv_fs_drv_t* drv, void* rddir_p, char* fn);
    lv_fs_res_t (*dir_close_cb)(struct _lv_fs_drv_t* drv, void* rddir_p);
    void* user_data;
} lv_fs_drv_t;

typedef struct {
    void* file_d;
    lv_fs_drv_t* drv;
    void* cache;
} lv_fs_file_t;

void lv_fs_drv_init(lv_fs_drv_t* drv);
void lv_fs_drv_register(lv_fs_drv_t* drv);
lv_fs_drv_t* lv_fs_get_drv(char letter);
bool lv_fs_is_ready(char letter);
lv_fs_res_t lv_fs_open(lv_fs_file_t* file_p, const char* path, lv_fs_mode_t mode);
lv_fs_res_t lv_fs_close(lv_fs_file_t* file_p);
lv_fs_res_t lv_fs_read(lv_fs_file_t* file_p, void* buf, uint32_t btr, uint32_t* br);
lv_fs_res_t lv_fs_write(lv_fs_file_t* file_p, const void* buf, uint32_t btw, uint32_t* bw);
lv_fs_res_t lv_fs_seek(lv_fs_file_t* file_p, uint32_t pos, lv_fs_whence_t whence);
lv_fs_res_t lv_fs_tell(lv_fs_file_t* file_p, uint32_t* pos);
char* lv_fs_get_letters(char* buf);
const char* lv_fs_get_ext(const char* fn);

// Whole file of a drive path into out; false when it cannot be read or is
// larger than max_size.
bool lv_fs_load_file(const char* path, std::string* out, size_t max_size);

// The map from the paths of the system to host paths (default: the
// program's path root); NULL restores the default.
typedef std::string (*lv_fs_path_map_cb_t)(const std::string& path);
void lv_fs_set_path_map(lv_fs_path_map_cb_t cb);
std::string _lv_fs_map_path(const char* path);
lv_fs_path_map_cb_t _lv_fs_default_path_map(void);

// Registers drive X over the root file system.
void lv_fs_stdio_init(void);
void _lv_fs_deinit(void);
