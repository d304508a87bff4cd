#pragma once

// The page names under which screens report their page views (ZBStat::startPage / endPage and the outside
// statistics service). The server's reports are keyed by these texts: never change one.
namespace ZBStatPage {

inline constexpr const char* kHome = "首页";                // PostViewController, HomeTableController
inline constexpr const char* kBoardView = "版块列表页";     // BoardViewController
inline constexpr const char* kBoardTable = "版块列表";      // BoardTableController
inline constexpr const char* kChildBoard = "子版块列表页";  // ChildBoardViewController
inline constexpr const char* kSndBoard = "二级版块页";      // SndBoardViewController
inline constexpr const char* kThreadDetail = "帖子正文页";  // ThreadDetailContoller
inline constexpr const char* kPostTable = "帖子";           // PostTableController
inline constexpr const char* kPostImage = "主题图片页";     // PostImageController
inline constexpr const char* kSearchView = "搜索页";        // SearchViewController
inline constexpr const char* kSearchTable = "搜索";         // SearchTableController
inline constexpr const char* kLogin = "登录页";             // LoginViewcontroller
inline constexpr const char* kRegister = "注册页";          // RegisterViewController
inline constexpr const char* kMessage = "私信列表页";       // MessageViewController
inline constexpr const char* kUserCenter = "用户资料页";    // UserCenterViewController
inline constexpr const char* kUserFavTable = "我的帖子";    // UserFavTableController
inline constexpr const char* kUserFavView = "收藏帖列表页"; // UserFavViewcontroller
inline constexpr const char* kEditUserInfo = "编辑资料页";  // EditUserInfoViewController
inline constexpr const char* kMore = "更多页";              // MoreViewController
inline constexpr const char* kAboutUs = "关于我们页";       // AboutUsController
inline constexpr const char* kOpinion = "意见反馈页";       // OpinionViewController
inline constexpr const char* kSettings = "设置页";          // SetViewController
inline constexpr const char* kWriterNewThread = "新贴页";   // WriterViewController, mode 0
inline constexpr const char* kWriterReply = "回贴页";       // WriterViewController, mode 1
inline constexpr const char* kWriterQuote = "引用回贴页";   // WriterViewController, mode 2
inline constexpr const char* kShareBinding = "分享绑定页";  // ShareBindingViewController
inline constexpr const char* kHtmlViewer = "网页";          // HtmlViewerController

} // namespace ZBStatPage
