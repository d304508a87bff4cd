// The share manager and its requests against the stand-in: the reply filter's verdicts, what each share sends
// (Tencent's common fields, upload then post), text-only shares for unusable picture addresses, overlapping
// Tencent picture shares, failures reported per platform, and no request without a valid record.
#include "ShareTestSupport.h"

#include "Platform/Device/NetworkInterfaces.h"

#include <set>

namespace share_test {
namespace {

// One call to the delegate, kept as plain values so that it can be checked after the share has
// ended.
struct Report {
    int platform;
    bool ok;
    nlohmann::ordered_json data;
};

// Records the calls in the order they arrive. Cases that share repeatedly empty the list before
// each round, so a size of 1 means exactly one report for that share.
struct Reports : ZBShareDelegate {
    std::vector<Report> list;
    void sharePlatform(int platform, bool result, const NetworkData& data) override {
        // The data is turned into JSON during the call, so the record does not depend on the
        // NetworkData reference after the method returns.
        list.push_back({platform, result, data.toJSON()});
    }
};

class ManagerTest : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        reports = std::make_shared<Reports>();
        // The manager is shared by all cases, so each test installs its own recorder in place of
        // the one before.
        manager()->setShareDelegate(reports);
    }
    static std::shared_ptr<ZBShareManager> manager() { return ZBShareManager::sharedInstance(); }
    Json posts() const { return forum->weibo()["posts"]; }
    std::shared_ptr<Reports> reports;
};

// Checks the filter alone, with no bound account and no request. It returns the verdict and also
// rewrites the header's data, so both are compared.
TEST(ShareFilterTest, ErrorObjectsAndRepliesThatAreNotJsonAreFailures) {
    tarvel::log::setStderr(false);
    struct Case {
        uint32_t code;
        const char* reply;
        bool ok;
        const char* data; // the header's data afterwards, as JSON text
    };
    // Types 100 and 101 fail on an error or error_code key and need an object. Types 102 and 103
    // need ret to be the number 0; "0", null or a missing ret fails. Type 104 also needs
    // data.imgurl to be text, and on success the data shrinks to that address alone. Text that
    // does not parse is replaced by the message 数据解析错误. Type 105 is not one the filter accepts, so
    // its reply stays an unparsed string.
    const Case cases[] = {
        {100, R"({"id":1,"text":"hi"})", true, R"({"id":1,"text":"hi"})"},
        {101, R"({"id":1})", true, R"({"id":1})"},
        {100, R"({"error":"expired_token","error_code":21327,"request":"/2/statuses/update.json"})", false,
         R"({"error":"expired_token","error_code":21327,"request":"/2/statuses/update.json"})"},
        {100, R"({"error_code":10016})", false, R"({"error_code":10016})"},
        {100, R"({"error":"x"})", false, R"({"error":"x"})"},
        {100, "<html>bad gateway</html>", false, R"("数据解析错误")"},
        {100, "", false, R"("数据解析错误")"},
        {100, "[1,2]", false, "[1,2]"},
        {102, R"({"ret":0,"data":{"id":"7"}})", true, R"({"ret":0,"data":{"id":"7"}})"},
        {103, R"({"ret":0})", true, R"({"ret":0})"},
        {102, R"({"ret":3,"errcode":37,"msg":"expired"})", false, R"({"ret":3,"errcode":37,"msg":"expired"})"},
        {102, R"({"ret":"0"})", false, R"({"ret":"0"})"},
        {102, R"({"ret":null})", false, R"({"ret":null})"},
        {102, R"({"msg":"ok"})", false, R"({"msg":"ok"})"},
        {102, "not json", false, R"("数据解析错误")"},
        {104, R"({"ret":0,"data":{"imgurl":"http://p/1.jpg"}})", true, R"("http://p/1.jpg")"},
        {104, R"({"ret":0,"data":{}})", false, R"({"ret":0,"data":{}})"},
        {104, R"({"ret":0,"data":"http://p/1.jpg"})", false, R"({"ret":0,"data":"http://p/1.jpg"})"},
        {104, R"({"ret":0,"data":{"imgurl":5}})", false, R"({"ret":0,"data":{"imgurl":5}})"},
        {104, R"({"ret":1,"data":{"imgurl":"http://p/1.jpg"}})", false,
         R"({"ret":1,"data":{"imgurl":"http://p/1.jpg"}})"},
        {104, "oops", false, R"("数据解析错误")"},
        {105, R"({"ret":0})", false, R"("{\"ret\":0}")"},
    };
    ZBShareNetworkManager network;
    for (const auto& c : cases) {
        NetworkHeader header;
        header.setReqType(c.code);
        // The reply goes in as raw text, and parsing it is the filter's work.
        header.setData(std::string(c.reply));
        EXPECT_EQ(network.filter(header), c.ok) << c.code << " " << c.reply;
        // Compared as JSON text, so key order counts and a plain string appears in quotes. This is
        // what tells the unparsed reply of type 105 from a parsed object.
        EXPECT_EQ(header.data().toJSON().dump(), c.data) << c.code << " " << c.reply;
    }
}

TEST_F(ManagerTest, EachShareSendsWhatItsServiceWants) {
    // Both accounts must be bound first, because without a valid record the share methods return
    // false and send nothing.
    bindSina();
    bindTencent();
    const std::string picture = forum->root() + "data/attachment/forum/share.jpg";
    struct Case {
        const char* what;
        int platform;
        bool withPicture;
    };
    for (const Case c : {Case{"sina text", 0, false}, Case{"sina picture", 0, true}, Case{"tencent text", 1, false},
                         Case{"tencent picture", 1, true}}) {
        SCOPED_TRACE(c.what);
        const size_t before = posts().size();
        reports->list.clear();
        forum->clearRequests();
        // The blanks, the Chinese text and above all the "&" must arrive unchanged. An unescaped
        // "&" would end the form field, and the post would lose " more".
        const std::string text = std::string("分享 ") + c.what + " & more";
        const bool sent = c.platform == 0 ? (c.withPicture ? manager()->shareSinaWeibo(text, picture, nullptr)
                                                           : manager()->shareSinaWeibo(text, nullptr))
                                          : (c.withPicture ? manager()->shareQQWeibo(text, picture, nullptr)
                                                           : manager()->shareQQWeibo(text, nullptr));
        // True only means that the share was started; its outcome comes later through the
        // delegate, once idle() has let the requests finish.
        ASSERT_TRUE(sent);
        ASSERT_TRUE(driver->idle());
        ASSERT_EQ(reports->list.size(), 1u);
        EXPECT_EQ(reports->list[0].platform, c.platform);
        EXPECT_TRUE(reports->list[0].ok) << reports->list[0].data.dump();
        const Json all = posts();
        ASSERT_EQ(all.size(), before + 1);
        const Json post = all.back();
        const Json requests = forum->requests();
        if (c.platform == 0) {
            EXPECT_EQ(post["status"], text);
            EXPECT_EQ(post["call"], c.withPicture ? "statuses/upload_url_text.json" : "statuses/update.json");
            if (c.withPicture) {
                EXPECT_EQ(post["url"], picture);
            }
            // Sina takes text and picture address in a single request, where Tencent needs two.
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0]["charset"], "utf-8");
        } else {
            EXPECT_EQ(post["content"], text);
            // With a picture there are two requests, the upload and then the post, yet only one
            // report for the whole share.
            ASSERT_EQ(requests.size(), c.withPicture ? 2u : 1u);
            if (c.withPicture) {
                EXPECT_EQ(requests[0]["path"], "/tencent/api/t/upload_pic");
                EXPECT_EQ(field(requests[0], "pic_url"), picture);
                EXPECT_EQ(post["call"], "t/add_pic_url");
                // The post carries the picture the service keeps, not the thread's.
                EXPECT_EQ(post["pic_url"], forum->weibo()["uploads"].back()["imgurl"]);
            } else {
                EXPECT_EQ(post["call"], "t/add");
            }
            // The common fields belong on every Tencent request, so with a picture the upload is
            // checked as well as the post.
            for (const auto& r : requests) {
                EXPECT_EQ(field(r, "oauth_consumer_key"), "tarvel-tencent-client");
                EXPECT_EQ(field(r, "openid"), "A1B2C3D4E5F60718293A4B5C6D7E8F90");
                EXPECT_EQ(field(r, "oauth_version"), "2.a");
                EXPECT_EQ(field(r, "scope"), "all");
                EXPECT_EQ(field(r, "format"), "json");
                // The expected address comes from the same function the client uses, so the check
                // does not depend on the machine that runs the test.
                EXPECT_EQ(field(r, "clientip"), ZBShareUtils::deviceIPAdress());
            }
        }
    }
}

TEST_F(ManagerTest, APictureAddressThatIsNotAWebAddressSharesTheTextAlone) {
    bindSina();
    bindTencent();
    // A bare "0", an empty text, another scheme and a name without a scheme: none of them may
    // reach a picture call.
    for (const char* address : {"0", "", "ftp://x/y.jpg", "picture.jpg"}) {
        SCOPED_TRACE(address);
        forum->clearRequests();
        ASSERT_TRUE(manager()->shareSinaWeibo("t", address, nullptr));
        ASSERT_TRUE(manager()->shareQQWeibo("t", address, nullptr));
        ASSERT_TRUE(driver->idle());
        // A set is enough, since the question is which calls were made and not how many. Any
        // picture call would add a third path.
        std::set<std::string> paths;
        for (const auto& r : forum->requests())
            paths.insert(r["path"].get<std::string>());
        EXPECT_EQ(paths, (std::set<std::string>{"/sina/2/statuses/update.json", "/tencent/api/t/add"}));
    }
    // On a device without an IPv4 address the text "(null)" is sent in its place.
    EXPECT_EQ(ZBShareUtils::deviceIPAdress(), tarvel::device::firstIPv4Address().value_or("(null)"));
}

TEST_F(ManagerTest, OverlappingTencentPictureSharesPostEachTheirOwnText) {
    bindTencent();
    const std::string picture = forum->root() + "data/attachment/forum/a.jpg";
    // Delays only the first upload, so the second share starts, and can finish, while the first
    // still waits for its picture address. If the text were kept in one shared place, the second
    // call would overwrite it and both posts would read 第二条.
    forum->setFault({{"method", "/tencent/api/t/upload_pic"}, {"delay", 0.2}, {"times", 1}});
    ASSERT_TRUE(manager()->shareQQWeibo("第一条", picture, nullptr));
    ASSERT_TRUE(manager()->shareQQWeibo("第二条", picture, nullptr));
    ASSERT_TRUE(driver->idle());
    // The posts may arrive in either order, so they are not compared as a list. A multiset still
    // counts repeats, so the same text posted twice does not pass.
    std::multiset<std::string> contents;
    for (const auto& p : posts())
        contents.insert(p["content"].get<std::string>());
    EXPECT_EQ(contents, (std::multiset<std::string>{"第一条", "第二条"}));
    ASSERT_EQ(reports->list.size(), 2u);
    EXPECT_TRUE(reports->list[0].ok && reports->list[1].ok);
}

TEST_F(ManagerTest, FailuresAreReportedForTheirPlatform) {
    bindSina();
    bindTencent();
    struct Case {
        const char* what;
        Json fault;
        int platform;
        bool picture;
        // What the delegate must receive: the service's own error object when the reply could be
        // parsed, otherwise the parse message.
        Json data;
    };
    const Json sinaError = {{"error", "text too long"}, {"error_code", 20012}, {"request", "/2/statuses/update.json"}};
    const Case cases[] = {
        {"a Sina error object",
         {{"method", "/sina/2/statuses/update.json"}, {"status", 400}, {"body", sinaError.dump()}},
         0,
         false,
         sinaError},
        {"a reply that is not JSON",
         {{"method", "/sina/2/statuses/update.json"}, {"status", 502}, {"body", "<h1>502</h1>"}},
         0,
         false,
         "数据解析错误"},
        {"a Tencent error object",
         {{"method", "/tencent/api/t/add"}, {"body", R"({"ret":3,"errcode":37,"msg":"expired"})"}},
         1,
         false,
         Json::parse(R"({"ret":3,"errcode":37,"msg":"expired"})")},
        {"a refused connection", {{"method", "/tencent/api/t/add"}, {"status", 503}}, 1, false, "数据解析错误"},
        {"an upload without imgurl",
         {{"method", "/tencent/api/t/upload_pic"}, {"body", R"({"ret":0,"errcode":0,"data":{}})"}},
         1,
         true,
         Json::parse(R"({"ret":0,"errcode":0,"data":{}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault left over from an earlier round must not hit this one.
        forum->clearFaults();
        Json fault = c.fault;
        fault["times"] = 1;
        forum->setFault(fault);
        reports->list.clear();
        const size_t before = posts().size();
        const std::string picture = forum->root() + "data/attachment/forum/a.jpg";
        // The upload case also shows that the second step depends on the first: ret is 0, but
        // without imgurl there is nothing to post, so the share ends there with one failed report.
        const bool sent = c.platform == 0 ? manager()->shareSinaWeibo("t", nullptr)
                                          : (c.picture ? manager()->shareQQWeibo("t", picture, nullptr)
                                                       : manager()->shareQQWeibo("t", nullptr));
        ASSERT_TRUE(sent);
        ASSERT_TRUE(driver->idle());
        ASSERT_EQ(reports->list.size(), 1u);
        EXPECT_EQ(reports->list[0].platform, c.platform);
        EXPECT_FALSE(reports->list[0].ok);
        // The report holds an ordered_json, so it is parsed again into the type of the expected
        // data before the two are compared.
        EXPECT_EQ(Json::parse(reports->list[0].data.dump()), c.data);
        EXPECT_EQ(posts().size(), before); // nothing was posted
    }
}

// A refused share shows only in the return value: no request goes out and the delegate is not
// called, so the caller has to look at the result.
TEST_F(ManagerTest, WithoutAValidRecordNothingIsSentAndNothingReported) {
    EXPECT_FALSE(manager()->shareSinaWeibo("t", nullptr));
    EXPECT_FALSE(manager()->shareSinaWeibo("t", forum->root() + "a.jpg", nullptr));
    EXPECT_FALSE(manager()->shareQQWeibo("t", nullptr));
    EXPECT_FALSE(manager()->shareQQWeibo("t", forum->root() + "a.jpg", nullptr));
    bindSina("weibo_short", "short123"); // a token that lives 1800 s is expired on arrival
    EXPECT_FALSE(manager()->shareSinaWeibo("t", nullptr));
    // A Sina refusal stores nothing.
    manager()->authPlatform(kZBSharePlatformSina, false, Json{{"error", "access_denied"}});
    // Still expired after the refusal, so the shares would go on being turned down.
    EXPECT_TRUE(SinaWeiboData::sharedInstance()->tokenExpired());
    // Gives a request or report that was wrongly started time to show up before the lists are
    // checked for being empty.
    driver->idle();
    EXPECT_TRUE(reports->list.empty());
    EXPECT_TRUE(forum->weibo()["posts"].empty());
}

} // namespace
} // namespace share_test
