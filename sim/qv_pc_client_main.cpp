// qv_pc_client: the PC side of the panel's PC link from the command line.
//
//   qv_pc_client [--host H] [--port P] status
//   qv_pc_client [--host H] [--port P] list
//   qv_pc_client [--host H] [--port P] upload FILE [NAME]
//   qv_pc_client [--host H] [--port P] download NAME|NUMBER OUT
//   qv_pc_client [--host H] [--port P] thumb
//
// The host is 127.0.0.1 and the port QV_PCLINK_PORT (222) unless given.
// NAME is the design's name on the panel in 8.3 form (FILE's own name by
// default); a download names a listed design or its number in the list
// (from 1). Exit status 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/qv_pc_client.h"

namespace
{

int usage()
{
    fprintf(stderr, "usage: qv_pc_client [--host H] [--port P] status | list | upload FILE [NAME] | "
                    "download NAME|NUMBER OUT | thumb\n");
    return 2;
}

bool read_file(const std::string& path, std::vector<uint8_t>* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int run_status(qv_pc::client& c)
{
    qv_pc::status_info s;
    if (!c.status(&s))
        return 1;
    printf("panel %s: %u designs, %s, memory number %u, volume %u bytes, %u free\n", s.name.c_str(),
           s.designs, s.ready ? "ready" : "busy", s.mem_no, s.total, s.spare);
    return 0;
}

int run_list(qv_pc::client& c)
{
    std::vector<qv_pc::entry> list;
    if (!c.list(&list))
        return 1;
    for (const qv_pc::entry& e : list)
        printf("%u\t%u\t%s\n", e.index + 1u, e.size, e.name.c_str());
    return 0;
}

int run_upload(qv_pc::client& c, const std::string& file, const std::string& name)
{
    std::vector<uint8_t> data;
    if (!read_file(file, &data)) {
        fprintf(stderr, "qv_pc_client: cannot read %s\n", file.c_str());
        return 1;
    }
    uint16_t reply = 0;
    if (!c.upload(name, data, &reply)) {
        fprintf(stderr, "qv_pc_client: upload of %s failed (reply %u)\n", name.c_str(), reply);
        return 1;
    }
    printf("uploaded %s: %zu bytes\n", name.c_str(), data.size());
    return 0;
}

int run_download(qv_pc::client& c, const std::string& which, const std::string& out)
{
    char* end = nullptr;
    long no = strtol(which.c_str(), &end, 10);
    if (*end) {
        std::vector<qv_pc::entry> list;
        if (!c.list(&list))
            return 1;
        no = 0;
        for (const qv_pc::entry& e : list)
            if (e.name == which)
                no = e.index + 1;
        if (no == 0) {
            fprintf(stderr, "qv_pc_client: %s is not listed\n", which.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> data;
    if (no <= 0 || no > 0xFFFF || !c.download(static_cast<uint16_t>(no), &data) || !write_file(out, data))
        return 1;
    printf("downloaded %s: %zu bytes\n", which.c_str(), data.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1";
    const char* env_port = getenv("QV_PCLINK_PORT");
    int port = env_port && *env_port ? atoi(env_port) : 222;
    int i = 1;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (strcmp(argv[i], "--host") == 0)
            host = argv[i + 1];
        else if (strcmp(argv[i], "--port") == 0)
            port = atoi(argv[i + 1]);
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    const std::string cmd = argv[i];
    qv_pc::client c;
    if (!c.connect(host, port)) {
        fprintf(stderr, "qv_pc_client: cannot connect to %s:%d\n", host.c_str(), port);
        return 1;
    }
    if (cmd == "status")
        return run_status(c);
    if (cmd == "list")
        return run_list(c);
    if (cmd == "thumb") {
        uint32_t w, h;
        if (!c.thumb_size(&w, &h))
            return 1;
        printf("thumbnail %u x %u\n", w, h);
        return 0;
    }
    if (cmd == "upload" && i + 1 < argc)
        return run_upload(c, argv[i + 1], i + 2 < argc ? argv[i + 2] : base_name(argv[i + 1]));
    if (cmd == "download" && i + 2 < argc)
        return run_download(c, argv[i + 1], argv[i + 2]);
    return usage();
}
