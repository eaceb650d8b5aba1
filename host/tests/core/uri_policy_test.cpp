#include <gtest/gtest.h>

#include "core/uri_policy.h"

using namespace stowly;

TEST(UriPolicy, OpensLauncherWebAndSettingsLinksOnly) {
    struct Accepted {
        std::string uri, scheme;
        SchemeOwner owner;
    } accepted[] = {
        {"steam://rungameid/220", "steam", SchemeOwner::Launcher},
        {"steam://uninstall/220", "steam", SchemeOwner::Launcher},
        {"com.epicgames.launcher://apps/a%3Ab%3Ac?action=launch&silent=true", "com.epicgames.launcher",
         SchemeOwner::Launcher},
        {"com.epicgames.launcher://", "com.epicgames.launcher", SchemeOwner::Launcher},
        {"uplay://launch/13504/0", "uplay", SchemeOwner::Launcher},
        {"origin2://game/launch?offerIds=Origin.OFR.50.0004696&autoDownload=1", "origin2", SchemeOwner::Launcher},
        {"origin://", "origin", SchemeOwner::Launcher},
        {"battlenet://pro", "battlenet", SchemeOwner::Launcher},
        {"goggalaxy://", "goggalaxy", SchemeOwner::Launcher},
        {"amazon-games://", "amazon-games", SchemeOwner::Launcher},
        {"itch://", "itch", SchemeOwner::Launcher},
        {"riotclient://", "riotclient", SchemeOwner::Launcher},
        {"heroic://launch?appName=Quail&runner=legendary", "heroic", SchemeOwner::Launcher},
        {"heroic://launch?appName=HoMM%203%20Complete&runner=gog", "heroic", SchemeOwner::Launcher},
        {"lutris:rungameid/12", "lutris", SchemeOwner::Launcher},
        {"STEAM://rungameid/220", "steam", SchemeOwner::Launcher},
        {"https://stowly.app/", "https", SchemeOwner::System},
        {"ms-settings:appsfeatures", "ms-settings", SchemeOwner::System},
    };
    for (const Accepted& c : accepted) {
        Result<OpenableScheme> scheme = openable_scheme(c.uri);
        ASSERT_TRUE(scheme.ok()) << c.uri << ": " << scheme.error();
        EXPECT_EQ(scheme->name, c.scheme) << c.uri;
        EXPECT_EQ(scheme->owner, c.owner) << c.uri;
    }

    struct Refused {
        std::string uri, error;
    } refused[] = {
        {"C:\\Games\\evil.exe", "refusing to open C:\\Games\\evil.exe: not a link"},
        {"c:/Games/evil.exe", "refusing to open c:/Games/evil.exe: not a link"},
        {"\\\\server\\share\\evil.exe", "refusing to open \\\\server\\share\\evil.exe: not a link"},
        {"evil.exe", "refusing to open evil.exe: not a link"},
        {"", "refusing to open : not a link"},
        {"://x", "refusing to open ://x: not a link"},
        {"1steam://x", "refusing to open 1steam://x: not a link"},
        {"st eam://x", "refusing to open st eam://x: not a link"},
        {"steam\\..://x", "refusing to open steam\\..://x: not a link"},
        {"st%65am://x", "refusing to open st%65am://x: not a link"},
        {"file:///C:/Windows/System32/calc.exe", "refusing to open file: links"},
        {"FILE://server/share", "refusing to open file: links"},
        {"javascript:alert(1)", "refusing to open javascript: links"},
        {"http://stowly.app/", "refusing to open http: links"},
        {"ms-msdt:/id PCWDiagnostic", "refusing to open ms-msdt: links"},
        {"steam2://run", "refusing to open steam2: links"},
        {"search-ms:query=x", "refusing to open search-ms: links"},
    };
    for (const Refused& c : refused) {
        Result<OpenableScheme> scheme = openable_scheme(c.uri);
        ASSERT_FALSE(scheme.ok()) << c.uri;
        EXPECT_EQ(scheme.error(), c.error);
    }
}
