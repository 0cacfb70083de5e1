// The panel program run end to end off the panel: laid out in a root of its
// own as the install step lays it out (the staged program folder and the
// program), beside the simulated board, with the flash listing and the
// identity records the run asks for. Shared by the end-to-end tests and the
// start-up benchmark.
//
// Paths here are host paths.
//
// Threads: one caller at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qv_sim
{

// A root for one run: the staged tree (<stage>/opt/QV3KA90N/...) and the
// program copied in, "/proc/mtd" listing that many partitions, and the two
// identity records (those of the device code "ABjy01P9N007") when asked.
bool lay_out_panel_root(const std::string& root, const std::string& stage, const std::string& program,
                        int partitions, bool identity);
// The panel's cable in a network with a DHCP server (through the network
// tools' stand-ins): the wired network stored on with DHCP, and the lease
// the server gives ("ip" on eth0, its gateway and DNS server).
bool lay_out_wired_network(const std::string& root, const std::string& ip);
// A "/proc/mtd" listing of n partitions after its header line, each name
// padded with pad more characters.
std::string mtd_listing(int n, size_t pad = 0);

// Starts a program with extra "NAME=value" settings, its standard input,
// output and error on /dev/null; its id, -1 when it cannot start.
pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env);
// Its exit status (128 + signal when killed); -1, killed, when it did not
// end within the time.
int wait_process(pid_t pid, int seconds);
// The simulated board program on the root, once its line exists (given up
// after k_board_start_s).
constexpr int k_board_start_s = 30;
pid_t start_board_program(const std::string& board, const std::string& root);

std::string read_host_file(const std::string& path);
bool write_host_file(const std::string& path, const std::string& data);

}  // namespace qv_sim
