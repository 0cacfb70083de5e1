// SHA-256 against the standard's vectors, and the package manifests a copy
// leaves on the drive.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/install_item.h"
#include "windows/setup/core/package_manifest.h"
#include "windows/setup/core/sha256.h"

namespace setup_test
{
namespace
{

using namespace setup;

// Digest of the three bytes "abc". The fixture writes that text into several files, so their
// manifest lines share this hash and differ only in the path.
const std::string hash_abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string hash_empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(Sha256, KnownVectors)
{
    // The lengths are chosen around SHA-256's 64-byte blocks. At 56 bytes the 0x80 byte and the
    // 8-byte length no longer fit (56 + 9 = 65), so padding spills into a second block; 112 bytes
    // need two blocks as well. A million bytes is exactly 15625 blocks, which leaves the padding a
    // block of its own.
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrs"
         "tnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        sha256 whole;
        whole.update(c.message.data(), c.message.size());
        EXPECT_EQ(whole.finish_hex(), c.digest) << c.message.size() << " bytes";
        // the same bytes in uneven pieces, across block edges
        sha256 pieces;
        // Since 7 does not divide 64, the piece starting at byte 63 straddles the first block
        // edge. The last piece may be shorter: a million bytes leave 1 over. For the empty message
        // the loop does not run, so finish_hex is also tried without an update.
        for (size_t at = 0; at < c.message.size(); at += 7)
            pieces.update(c.message.data() + at, std::min<size_t>(7, c.message.size() - at));
        EXPECT_EQ(pieces.finish_hex(), c.digest) << c.message.size() << " bytes in pieces";
    }
}

TEST(PackageManifest, LinesSortedByPathBytesThenTheCount)
{
    // The input is deliberately out of order. Comparing bytes puts "B" (0x42) before "a b.txt"
    // (0x61), then "b/x" (0x62), then the UTF-8 name starting with 0xC3; a case-blind or
    // locale-aware sort could give another order.
    std::vector<manifest_line> lines = {
        {"b/x", 3, hash_abc},
        {"B", 0, hash_empty},
        {"\xc3\xa9.txt", 3, hash_abc},  // a non-ASCII name sorts after ASCII
        {"a b.txt", 0, hash_empty},
    };
    EXPECT_EQ(manifest_text(lines), hash_empty + " 0 B\n" + hash_empty + " 0 a b.txt\n" + hash_abc +
                                        " 3 b/x\n" + hash_abc + " 3 \xc3\xa9.txt\nend 4\n");
    // The closing count line is written even when there is nothing to list.
    EXPECT_EQ(manifest_text({}), "end 0\n");
}

class PackageManifests : public setup_fixture
{
protected:
    void SetUp() override
    {
        setup_fixture::SetUp();
        files.add_file(u"C:\\pkg\\Setup.exe", "installer");
        files.add_file(u"C:\\pkg\\QV3KA90N\\QV3KA90N", "abc");
        files.add_file(u"C:\\pkg\\QV3KA90N\\res\\b.txt", "");
        files.add_file(u"C:\\pkg\\Driver\\x.inf", "abc");
        files.add_file(u"C:\\pkg\\top.txt", "abc");
        files.add_folder(u"E:\\");
        item.source = u"C:\\pkg\\";
        item.destination = u"E:\\";
        // Matches the five files added above, Setup.exe included, although the manifest at the
        // destination lists only four.
        item.total_files = 5;
    }
    InstallItem item;
};

TEST_F(PackageManifests, OneInEachTopFolderAndOneAtTheDestination)
{
    // The stale file lies in a subfolder of the destination, so the removal has to reach further
    // than the manifest in the root.
    files.add_file(u"E:\\QV3KA90N\\qv_manifest.txt", "stale");
    remove_package_manifests(item.source, item.destination);
    EXPECT_FALSE(files.exists(u"E:\\QV3KA90N\\qv_manifest.txt"));
    ASSERT_EQ(CInstallAssist().CopyFolder(&item), 1);
    // Drops the operations recorded during the copy, so that the list compared at the end holds
    // only the manifest writes.
    files.operations.clear();
    ustring failed;
    ASSERT_EQ(write_package_manifests(item.source, item.destination, failed), 0u);

    // Paths are relative to the folder holding the manifest and use forward slashes, so the same
    // file is "res/b.txt" here and "QV3KA90N/res/b.txt" in the root manifest.
    EXPECT_EQ(files.data(u"E:\\QV3KA90N\\qv_manifest.txt"),
              hash_abc + " 3 QV3KA90N\n" + hash_empty + " 0 res/b.txt\nend 2\n");
    EXPECT_EQ(files.data(u"E:\\Driver\\qv_manifest.txt"), hash_abc + " 3 x.inf\nend 1\n");
    // Setup.exe is absent, and so are the two folder manifests, although they are written before
    // this one.
    EXPECT_EQ(files.data(u"E:\\qv_manifest.txt"),
              hash_abc + " 3 Driver/x.inf\n" + hash_abc + " 3 QV3KA90N/QV3KA90N\n" + hash_empty +
                  " 0 QV3KA90N/res/b.txt\n" + hash_abc + " 3 top.txt\nend 4\n");
    // each written under a temporary name and renamed, the drive's own last
    EXPECT_EQ(files.operations,
              (std::vector<std::string>{
                  "write E:\\QV3KA90N\\qv_manifest.txt.tmp",
                  "replace E:\\QV3KA90N\\qv_manifest.txt.tmp -> E:\\QV3KA90N\\qv_manifest.txt",
                  "write E:\\Driver\\qv_manifest.txt.tmp",
                  "replace E:\\Driver\\qv_manifest.txt.tmp -> E:\\Driver\\qv_manifest.txt",
                  "write E:\\qv_manifest.txt.tmp",
                  "replace E:\\qv_manifest.txt.tmp -> E:\\qv_manifest.txt",
              }));
}

TEST_F(PackageManifests, TheCopiesOnTheDriveAreWhatIsHashed)
{
    ASSERT_EQ(CInstallAssist().CopyFolder(&item), 1);
    // The new text is 20 bytes long while the source file has 3, so the size in the manifest line
    // tells which of the two was read.
    files.add_file(u"E:\\top.txt", "changed on the drive");
    ustring failed;
    ASSERT_EQ(write_package_manifests(item.source, item.destination, failed), 0u);
    EXPECT_NE(files.data(u"E:\\qv_manifest.txt").find(" 20 top.txt\n"), std::string::npos);

    // a copy that went missing is a failure, and leaves no manifest
    files.delete_file(u"E:\\Driver\\x.inf");
    // The first call left this manifest behind. Without deleting it, the final check could not
    // tell an old manifest from one written by the failing call.
    files.delete_file(u"E:\\qv_manifest.txt");
    EXPECT_EQ(write_package_manifests(item.source, item.destination, failed), win_error::file_not_found);
    EXPECT_EQ(failed, u"E:\\Driver\\x.inf");
    EXPECT_FALSE(files.exists(u"E:\\qv_manifest.txt"));
}

TEST_F(PackageManifests, AManifestThatCannotBeWrittenIsReported)
{
    ASSERT_EQ(CInstallAssist().CopyFolder(&item), 1);
    // Set only after the copy, which itself has to write to E:.
    files.read_only_drives.insert(u"E:");
    ustring failed;
    EXPECT_EQ(write_package_manifests(item.source, item.destination, failed), win_error::access_denied);
    // The first manifest attempted is the one reported, under its final name and not the temporary
    // one.
    EXPECT_EQ(failed, u"E:\\QV3KA90N\\qv_manifest.txt");
}

}  // namespace
}  // namespace setup_test
