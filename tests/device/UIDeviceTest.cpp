/*
 * Checks where the device's identity and facts come from. The identifier is taken from the
 * deviceId setting if there is one, otherwise from the install-id file in the data folder, which
 * is made when missing or damaged. UIDevice is a single shared object that remembers its
 * identifier, so the tests reset it to imitate a new run. Model, version and carrier come from the
 * settings, and the last part looks up network interface addresses.
 */
#include "Platform/Device/UIDevice.h"
#include "DeviceTestSupport.h"

#include <fstream>
#include <regex>

namespace {

class UIDeviceTest : public DeviceTest {
protected:
    // Comes after the base set-up, so that an identifier remembered from another test's data
    // folder is forgotten once the new folder is in place.
    void SetUp() override {
        DeviceTest::SetUp();
        UIDevice::currentDevice().resetForTesting();
    }
    void TearDown() override {
        UIDevice::currentDevice().resetForTesting();
        DeviceTest::TearDown();
    }
    // Gives the first line of the file without its newline, or an empty string if there is no
    // file.
    std::string fileId() {
        std::ifstream in(home() / "install-id");
        std::string s;
        std::getline(in, s);
        return s;
    }
};

TEST_F(UIDeviceTest, InstallIdIsMadeOnceAndKeptAcrossRuns) {
    std::string id = UIDevice::currentDevice().uniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(fileId(), id);

    // A new run reads it back instead of making another.
    UIDevice::currentDevice().resetForTesting();
    EXPECT_EQ(UIDevice::currentDevice().uniqueIdentifier(), id);

    // Another install (another data folder) has its own.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvel-device-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // The reset has to follow the change of folder; without it the remembered identifier would be
    // returned and the new folder never looked at.
    tarvel::AppPaths::setDataFolder(tmpl);
    UIDevice::currentDevice().resetForTesting();
    EXPECT_NE(UIDevice::currentDevice().uniqueIdentifier(), id);
    std::filesystem::remove_all(tmpl);
}

TEST_F(UIDeviceTest, DamagedInstallIdFileIsReplaced) {
    std::ofstream(home() / "install-id") << "not-an-id\n";
    std::string id = UIDevice::currentDevice().uniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    // The new identifier also replaces the bad text on disk, so the next run finds a usable one.
    EXPECT_EQ(fileId(), id);
}

TEST_F(UIDeviceTest, ConfiguredIdWinsAndWritesNothing) {
    tarvel::Settings::shared().set("deviceId", "configured-42");
    EXPECT_EQ(UIDevice::currentDevice().uniqueIdentifier(), "configured-42");
    // A configured identifier must not leave a file behind that would take over once the setting
    // is removed.
    EXPECT_FALSE(std::filesystem::exists(home() / "install-id"));
}

TEST_F(UIDeviceTest, FactsComeFromSettingsWithUsableDefaults) {
    // One reference serves the whole test. The values change with the settings without a reset, so
    // unlike the identifier they are not remembered.
    auto& d = UIDevice::currentDevice();
    EXPECT_EQ(d.model(), "iPhone");
    EXPECT_EQ(d.systemVersion(), "5.0");
    EXPECT_FALSE(d.systemName().empty());
    EXPECT_EQ(d.userInterfaceIdiom(), UIUserInterfaceIdiom::Phone);
    // No carrier setting means no provider at all, rather than one with an empty name.
    EXPECT_FALSE(CTTelephonyNetworkInfo().subscriberCellularProvider().has_value());

    tarvel::Settings::shared().set("deviceModel", "Phone X");
    tarvel::Settings::shared().set("systemVersion", "6.1");
    tarvel::Settings::shared().set("carrier", "中国移动");
    EXPECT_EQ(d.model(), "Phone X");
    EXPECT_EQ(d.localizedModel(), "Phone X");
    EXPECT_EQ(d.systemVersion(), "6.1");
    auto carrier = CTTelephonyNetworkInfo().subscriberCellularProvider();
    ASSERT_TRUE(carrier.has_value());
    EXPECT_EQ(carrier->carrierName().value_or(""), "中国移动");

    // Screens read the version as a number; text that is none falls back.
    tarvel::Settings::shared().set("systemVersion", "beta");
    // The same value as with no setting at all; the unusable text is not passed on.
    EXPECT_EQ(d.systemVersion(), "5.0");
}

} // namespace

#include "Platform/Device/NetworkInterfaces.h"

#include <net/if.h>

namespace {

TEST(NetworkInterfacesTest, HardwareAddressByInterfaceName) {
    // An unknown interface gives no value, which keeps it apart from the loopback's real address
    // of six zeros.
    EXPECT_FALSE(tarvel::device::hardwareAddress("no-such-if0").has_value());
    // The loopback is there on every Linux machine, with an all-zero six-byte address.
    if (if_nametoindex("lo") == 0) GTEST_SKIP() << "no loopback interface";
    auto lo = tarvel::device::hardwareAddress("lo");
    ASSERT_TRUE(lo.has_value());
    EXPECT_EQ(*lo, (std::array<uint8_t, 6>{0, 0, 0, 0, 0, 0}));
    // Never the loopback's address.
    EXPECT_NE(tarvel::device::firstIPv4Address().value_or(""), "127.0.0.1");
}

} // namespace
