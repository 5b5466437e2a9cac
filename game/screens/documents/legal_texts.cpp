/*
 * Holds the wording of the legal and credits panels and returns it as one rich-text string.
 * document() chooses by tab id and then by language, credits() by language alone; both hand a list
 * of lines to join(), which puts line breaks between them, and a few lines get a palette colour
 * from coloured(). The functions keep no state, so each call builds its string anew. The result is
 * not ready for display: @H@ still stands where the heading colour belongs, and the caller has to
 * replace it, as LegalModal::select_tab() does through with_accent().
 */
#include "game/screens/documents/legal_texts.h"

#include <initializer_list>

#include "game/data/palette.h"

namespace qv::legal_texts {

namespace {

// Rich text in one of the palette's colours.
std::string coloured(std::string_view html, std::string_view text) {
    // Wraps the text in an opening and a closing colour tag: coloured("X", "hi") gives
    // [color=X]hi[/color]. Neither argument is checked or escaped, which lets a caller put further
    // tags inside, as credits() does with the bold game name.
    std::string out = "[color=";
    out.append(html).append("]").append(text).append("[/color]");
    return out;
}

// Takes views, so no line is copied until it is appended. The strings that coloured() makes inside
// a call's braces are temporaries, and they live until the full return statement has ended, which
// covers the whole of join(). Storing such a list in a variable first and joining it later would
// leave the views pointing at freed text.
std::string join(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view l : lines) {
        // The break goes in front of a line and is left out while the result is still empty: "a",
        // "", "b" becomes a, break, break, b, which shows as one blank line between the two. An
        // empty entry in first place would vanish without a trace, so a list has to begin with
        // real text, as the lists below do.
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

// What the game really ships, said once for both the documents and the credits.
constexpr std::string_view LIBS_ZH =
    "SDL2（zlib）、libepoxy（MIT）、FreeType（FreeType License）、Fontconfig（MIT 风格）、HarfBuzz（MIT）、"
    "ICU（Unicode License）、libpng（libpng License）、libogg / libvorbis / libtheora（BSD-3-Clause）、"
    "kissfft（BSD-3-Clause）、libsodium（ISC）、simdjson（Apache-2.0 / MIT）、nlohmann/json（MIT）、stb（MIT "
    "/ 公有领域）";
// Must name the same libraries as LIBS_ZH. The two strings feed both the privacy policy and the
// credits, each as one entry of a join() list, so a library added to the pair shows up in both
// panels at once. Neighbouring literals are glued together with nothing between them, so the
// spaces at the seams have to be typed.
constexpr std::string_view LIBS_EN =
    "SDL2 (zlib), libepoxy (MIT), FreeType (FreeType License), Fontconfig (MIT-style), HarfBuzz (MIT), "
    "ICU (Unicode License), libpng (libpng License), libogg / libvorbis / libtheora (BSD-3-Clause), "
    "kissfft (BSD-3-Clause), libsodium (ISC), simdjson (Apache-2.0 / MIT), nlohmann/json (MIT), stb (MIT / "
    "public domain)";

}  // namespace

// Looks at the id first and the language second. Whatever is neither terms nor guardian gets the
// privacy policy, an empty or misspelt id included; the privacy id itself is not tested for. The
// two ids are spelled out here and again in LegalModal::LEGAL_TABS, and renaming one there alone
// would quietly show the privacy policy under that tab.
std::string document(std::string_view tab_id, bool chinese) {
    // The user agreement has ten numbered sections, in the same order in both languages, so a
    // clause changed in one has to be changed under the same number in the other. Just the title
    // carries @H@; the section headings are plain bold and keep the label's own text colour.
    if (tab_id == "terms") {
        // A comma ends a line of the document, while literals with no comma between them are one
        // paragraph split for the width of the source. Dropping a comma joins two paragraphs;
        // adding one in the middle of a sentence breaks it. An empty literal is the blank line
        // between sections.
        if (chinese)
            return join({
                "[color=@H@][b]Quorvale 用户协议[/b][/color]",
                "生效日期：2026 年 12 月 31 日 · 适用于 0.1.0 及之后的所有版本",
                "",
                "[b]一、协议的接受[/b]",
                "本协议是你与 Tessarine Studio 之间关于 Quorvale "
                "的约定。安装或使用本游戏即表示你接受本协议；如不同意，请勿安装或使用。",
                "",
                "[b]二、服务内容[/b]",
                "Quorvale 是一款单机音乐节奏游戏，含 25 首曲目、75 张谱面（EZ / HD / IN "
                "三个难度）、交互式教程、延迟校准与外观自定义。游戏完全离线，无账号、无内购、无广告、无社交、"
                "无排行榜、无下载内容。",
                "",
                "[b]三、账号与数据[/b]",
                "本游戏无需账号或注册，因此不同设备之间不会同步。进度与设置只保存在设备本地的两个文件中，不含"
                "个人信息，也从不上传；删除本机的用户数据文件夹（通常为 "
                "~/.local/share/quorvale）会永久删除它们，"
                "卸载游戏本身不会删除它们；重要成绩请自行记录。",
                "",
                "[b]四、使用许可[/b]",
                "我们授予你有限、非独占、不可转让、可撤销的许可，仅供你在自己的设备上个人、非商业使用。未经书"
                "面许可，不得以任何方式反向工程、再分发、出租、出售或商用；不得提取游戏自有的音乐与谱面再发布"
                "、出售或用于训练生成式模型。第三方库与字体遵循其各自的开源许可。",
                "",
                "[b]五、第三方组件与署名[/b]",
                "游戏使用的第三方库与字体保留其各自的开源许可（zlib、MIT、BSD、ISC、Apache-2.0、Unicode、SIL "
                "OFL 1.1），均允许商业发行；制作名单与随游戏附带的 THIRD_PARTY_LICENSES.md "
                "列出了它们，不得删除或修改这些署名。",
                "",
                "[b]六、合理使用[/b]",
                "请勿将本游戏用于任何违法用途，请勿通过反向工程复制游戏的音乐、谱面、美术或代码，并遵守你所在"
                "平台的社区规则。",
                "",
                "[b]七、知识产权[/b]",
                "游戏代码、自有音乐、谱面、视觉设计及 Quorvale 商标归 Tessarine Studio 或相应权利人所有。",
                "",
                "[b]八、免责声明[/b]",
                "本游戏按现状提供。在法律允许的范围内，对设备差异造成的帧率波动或发热、系统修改或 root "
                "导致的故障、不可抗力造成的中断不承担责任。建议每游玩 1 小时休息 10 分钟。",
                "",
                "[b]九、未成年人[/b]",
                "建议 12 "
                "岁及以上玩家游玩。游戏无账号、无付费、无付费诱导；未成年人请在监护人指导下游玩，并遵守国家关"
                "于未成年人与网络游戏的规定。",
                "",
                "[b]十、变更、终止与法律适用[/b]",
                "本协议可能随版本更新而变更，并在本面板中公布。卸载游戏即终止本协议。本协议适用中华人民共和国"
                "法律；争议先协商解决，协商不成的，提交运营者所在地有管辖权的人民法院。",
            });
        // Reached when chinese is false, since the block above has returned. The figures are plain
        // text and are not taken from the game's data: 25 tracks in three difficulties make the 75
        // charts. A new track would change both numbers here, in the Chinese text and in the
        // credits, and the track count in the privacy policy as well.
        return join({
            "[color=@H@][b]Quorvale User Agreement[/b][/color]",
            "Effective 31 December 2026 · applies to version 0.1.0 and every later version",
            "",
            "[b]1. Acceptance[/b]",
            "This agreement is between you and Tessarine Studio about Quorvale. Installing or using the game "
            "means you accept it; if you do not agree, do not install or use the game.",
            "",
            "[b]2. The service[/b]",
            "Quorvale is a single-player music rhythm game with 25 tracks and 75 charts across EZ, HD and "
            "IN, an interactive tutorial, latency calibration and appearance customisation. It is fully "
            "offline, with no account, purchases, advertising, social features, leaderboards or downloads.",
            "",
            "[b]3. Accounts and data[/b]",
            "There is no account or sign-up, so nothing syncs between devices. Progress and settings lie in "
            "two local files on your device, hold no personal data and are never uploaded. Deleting the "
            "per-user "
            "data folder (usually ~/.local/share/quorvale) deletes them for good, while removing the game "
            "itself leaves them in place; keep your own record of scores that matter to you.",
            "",
            "[b]4. Licence[/b]",
            "You receive a limited, non-exclusive, non-transferable, revocable licence for personal, "
            "non-commercial use on your own devices. Without written permission, no reverse engineering of "
            "any kind, redistribution, renting, selling or commercial use; the game's own music and charts "
            "may not be extracted and republished, sold or used to train generative models. Third-party "
            "libraries and fonts follow their own open licences.",
            "",
            "[b]5. Third-party components and attribution[/b]",
            "The libraries and fonts the game uses keep their own open licences (zlib, MIT, BSD, ISC, "
            "Apache-2.0, Unicode, SIL OFL 1.1), all of which allow a commercial release. The credits panel "
            "and the THIRD_PARTY_LICENSES.md shipped with the game list them; these attributions must not be "
            "removed or altered.",
            "",
            "[b]6. Acceptable use[/b]",
            "Nothing unlawful, no reverse engineering to copy the game's music, charts, art or code; the "
            "community rules of your platform apply.",
            "",
            "[b]7. Intellectual property[/b]",
            "The code, the game's own music, charts, visual design and the Quorvale trademark belong to "
            "Tessarine Studio or the respective rights holders.",
            "",
            "[b]8. Disclaimer[/b]",
            "The game is provided as it is. As far as the law allows, we are not liable for frame-rate "
            "variation or heat caused by device differences, faults caused by system modification or "
            "rooting, or interruptions by force majeure. Rest for 10 minutes after every hour of play.",
            "",
            "[b]9. Minors[/b]",
            "Recommended for ages 12 and up. No account, purchases or paid inducements; minors play under a "
            "guardian's guidance and follow the national rules on minors and online games.",
            "",
            "[b]10. Changes, termination and law[/b]",
            "These terms may change with updates and are published in this panel. Uninstalling ends the "
            "agreement. The law of the People's Republic of China applies; disputes go to negotiation first, "
            "then to the competent people's court at the operator's location.",
        });
    }
    // In the age notice the opening sentence goes through coloured(), because it takes a fixed
    // palette gold where the title takes the panel's accent.
    if (tab_id == "guardian") {
        // In the gold entry the plain literals after the plus sign are glued together first and
        // then appended to the string from coloured(). The colour therefore ends with its closing
        // tag, and the rest of the same paragraph stays in the default colour.
        if (chinese)
            return join({
                "[color=@H@][b]Quorvale 适龄提示[/b][/color]",
                "生效日期：2026 年 12 月 31 日 · 适用于 0.1.0 及之后的所有版本",
                "",
                coloured(palette::GOLD_HTML, "本游戏适合 12 岁及以上用户。") +
                    "未满 12 岁的儿童请在监护人指导下游玩；具体年龄分级以各应用商店标注为准。",
                "",
                "[b]一、分级依据[/b]",
                "游戏只有抽象几何画面与音乐，没有写实暴力、血腥或恐怖内容；不收集任何个人信息；内置 25 "
                "首曲目，六种音符（点按、长按、滑动、划动、脉冲、描线）由六步交互式教程讲解。",
                "",
                "[b]二、首次启动年龄声明[/b]",
                "12 岁及以上正常进入；未满 12 "
                "岁需监护人同意并开启未成年人保护模式，监护与休息提醒全程开启；未满 6 "
                "岁无法进入。声明结果只保存在本设备，从不上传或同步，可在设置面板的“其他”页重新声明。",
                "",
                "[b]三、未成年人保护模式[/b]",
                "每游玩 45 分钟，全屏休息提醒会请你起身活动、远眺放松；只有确认按钮能关闭它，之后重新计时。",
                "",
                "[b]四、健康游戏[/b]",
                "抵制不良游戏，拒绝盗版游戏；注意自我保护，谨防受骗上当；适度游戏益脑，沉迷游戏伤身；合理安排"
                "时间，享受健康生活。建议每游玩 1 小时休息 10 分钟；未成年人请遵守学校与家庭的作息安排。",
                "",
                "[b]五、实名与防沉迷[/b]",
                "本游戏为无账号的离线作品，无法接入官方实名认证与防沉迷系统（需要版号、资质与服务端接入）；安"
                "装包申报为未接入，未成年人的时长与消费限制由应用商店自身的管控提供。",
                "",
                "[b]六、致监护人[/b]",
                "请协助孩子完成首次年龄声明与监护人确认，合理规划游戏时间。本游戏不收集任何个人信息，删除本机"
                "的"
                "用户数据文件夹即删除全部本地数据。",
            });
        // Six sections that match the numbered ones of the Chinese notice in order, though the
        // headings carry no numbers here. The notice states rules as figures: ages 12 and 6, a
        // reminder after 45 minutes, a rest of 10 minutes after an hour. They are text and steer
        // nothing, so a change to the game's limits has to be written here and in the Chinese
        // notice by hand. The age of 12 and the hourly rest also stand in the user agreement, and
        // the age in the privacy policy.
        return join({
            "[color=@H@][b]Quorvale Age Rating Notice[/b][/color]",
            "Effective 31 December 2026 · applies to version 0.1.0 and every later version",
            "",
            coloured(palette::GOLD_HTML, "This game is suitable for ages 12 and up.") +
                " Children under 12 should play under a guardian's guidance; the rating shown by each store "
                "prevails.",
            "",
            "[b]Rating basis[/b]",
            "Abstract geometric visuals and music only, with no realistic violence, gore or horror; no "
            "personal data is collected; six note types (tap, hold, drag, flick, pulse, trace) are taught by "
            "a six-step interactive tutorial. There are no purchases, advertising, paid inducements, "
            "accounts, chat, leaderboards or user-made content.",
            "",
            "[b]First-launch age declaration[/b]",
            "Players aged 12 or older enter normally; under 12 needs a guardian's consent and switches on "
            "minor-protection mode, with guardian supervision and rest reminders fully on; under 6 cannot "
            "enter. The result stays on this device, is never uploaded or synced, and can be declared again "
            "on the settings panel's Other tab.",
            "",
            "[b]Minor-protection mode[/b]",
            "After every 45 minutes of play a full-screen rest reminder asks you to get up, move and look "
            "into the distance; only its confirmation button closes it, and the count starts again "
            "afterwards.",
            "",
            "[b]Healthy play[/b]",
            "Play in moderation, do not get addicted, plan your time and keep a healthy life. Rest for 10 "
            "minutes after every hour of play; minors follow their school and family schedules.",
            "",
            "[b]Real-name and anti-addiction systems[/b]",
            "As an offline title without accounts, the game cannot join the official real-name and "
            "anti-addiction systems, which need a game licence, qualifications and a server-side "
            "integration. The package is declared as not joined; time and spending limits for minors come "
            "from the store's own controls.",
            "",
            "[b]For guardians[/b]",
            "Help with the first declaration and the guardian confirmation and plan play time together. No "
            "personal data is collected, and deleting the game's per-user data folder removes all local "
            "data.",
        });
    }
    // Reached for the privacy tab and for an unknown id, so it must come after both tests above;
    // placed before them it would answer for every tab. LIBS_ZH is an entry of its own, which puts
    // the library list on a separate line between the sentence that announces it and the one that
    // follows.
    if (chinese)
        return join({
            "[color=@H@][b]Quorvale 隐私政策[/b][/color]",
            "生效日期：2026 年 12 月 31 日 · 适用于 0.1.0 及之后的所有版本",
            "开发者与发行方：Tessarine Studio · 应用包名：studio.tessarine.quorvale",
            "",
            "[b]一、概述[/b]",
            "Quorvale "
            "是一款完全离线的单机节奏游戏：没有账号、不使用网络、没有内购、没有广告，也不含任何统计或广告 "
            "SDK。我们不收集、不上传、不共享任何个人信息。进度与成绩只以本地文件的形式保存在你的设备上，开发"
            "者无法读取。",
            "",
            "[b]二、我们收集的信息[/b]",
            "无。我们不收集：姓名、手机号、电子邮箱、身份证件、账号信息、位置、通讯录、照片、麦克风、摄像头、"
            "剪贴板、设备标识符（如 IMEI、OAID、Android ID、广告标识符）、崩溃日志、遥测与行为分析数据。",
            "",
            "[b]三、本地存储[/b]",
            "游戏只在本机的用户数据文件夹（通常为 ~/.local/share/quorvale）中保存三个文件：存档 "
            "quorvale.cfg（明文，含成绩、难度、设置、延迟校准、教程"
            "标记、成就与游玩次数）、加密存储 config.cfg（含隐私同意、年龄声明与玩法说明的已读标记）以及启动"
            "日志 boot.log（最近一次启动的步骤，用于排查启动故障）。它们都不含个人信息，也不会离开设备；删除"
            "该文件夹即可清除它们。",
            "",
            "[b]四、权限[/b]",
            "本版本是桌面电脑版，不申请任何系统权限，也不使用振动。游戏不联网，运行时不发出任何网络请求，代码"
            "中"
            "也没有联网功能；它只读取随游戏打包的资源文件与系统中已安装的字体，只在上述用户数据文件夹中写入文"
            "件。",
            "",
            "[b]五、第三方内容[/b]",
            "25 首曲目及其谱面、音效、图标、纹理、着色器与开场视频均由本项目自行编写或生成，以 CC0 1.0 "
            "随游戏发布；五款字体采用 SIL Open Font License 1.1；游戏链接的开源库为：",
            LIBS_ZH,
            "它们都以静态资源或程序库的形式随游戏提供，不会联网。完整署名见制作名单与随游戏附带的 "
            "THIRD_PARTY_LICENSES.md。",
            "",
            "[b]六、未成年人保护[/b]",
            "无账号、无实名核验、无付费；内置休息提醒与健康游戏建议；建议 12 岁及以上玩家游玩。",
            "",
            "[b]七、联系我们[/b]",
            "开发者：Tessarine Studio。电子邮箱与反馈渠道见应用商店的描述页；我们会在 15 个工作日内回复。",
        });
    // Seven sections in the order of the Chinese policy. The line with the effective date is typed
    // out at the head of each of the three documents in both languages, six places that have to
    // change together. The path of the data folder stands in the policy and in the user agreement,
    // which makes four, and the age notice mentions the folder without its path.
    return join({
        "[color=@H@][b]Quorvale Privacy Policy[/b][/color]",
        "Effective 31 December 2026 · applies to version 0.1.0 and every later version",
        "Developer and publisher: Tessarine Studio · package identifier: studio.tessarine.quorvale",
        "",
        "[b]Summary[/b]",
        "Quorvale is a fully offline single-player rhythm game: no account, no network use, no in-app "
        "purchases, no advertising and no analytics or advertising kits. We collect, upload and share no "
        "personal data. Progress and scores lie only as local files on your device, which the developer "
        "cannot read.",
        "",
        "[b]Data we collect[/b]",
        "None. We do not collect your name, phone number, e-mail, identity documents, account data, "
        "location, contacts, photos, microphone, camera, clipboard, device identifiers (such as IMEI, OAID, "
        "Android ID or advertising ID), crash logs, telemetry or behaviour analytics.",
        "",
        "[b]Local storage[/b]",
        "The game keeps three files, all in the per-user data folder on this computer (usually "
        "~/.local/share/quorvale): the save file quorvale.cfg in plain text "
        "(scores, difficulty, settings, latency calibration, tutorial marks, achievements and the play "
        "count), the encrypted store config.cfg (the consent and age flags and the how-to-play guide's seen "
        "mark) and the start-up log boot.log (the steps of the last start, kept to trace start-up faults). "
        "None holds personal data or leaves the device; deleting that folder removes them.",
        "",
        "[b]Permissions[/b]",
        "This is the desktop build: it requests no system permission and does not vibrate. It makes no "
        "network request at run time and contains no networking code; it reads only its packaged resources "
        "and the fonts installed on the system, and writes only into the data folder named above.",
        "",
        "[b]Content by others[/b]",
        "The 25 tracks with their charts, the sound effects, icons, textures, shaders and the intro video "
        "are written or generated by the project itself and released with the game under CC0 1.0; the five "
        "fonts are under the SIL Open Font License 1.1; the open-source libraries the game links are:",
        LIBS_EN,
        "All of them ship as static resources or program libraries and never go online. The full attribution "
        "is in the credits panel and in the THIRD_PARTY_LICENSES.md shipped with the game.",
        "",
        "[b]Minors[/b]",
        "No account, no real-name check, no purchases; built-in rest reminders and healthy-play advice; "
        "recommended for ages 12 and up.",
        "",
        "[b]Contact[/b]",
        "Developer: Tessarine Studio. E-mail and feedback channels are listed on the store's description "
        "page; we answer requests within 15 working days.",
    });
}

// Unlike in document(), @H@ colours the section headings here and not the title. The game name at
// the top is in the palette's cyan and the closing line in its gold, so those two stay the same
// whatever accent the panel puts in.
std::string credits(bool chinese) {
    // Five fonts are listed here with their makers on three lines, and the privacy policy gives
    // their number, so a font added or dropped changes both texts in both languages. The library
    // list is not typed out but taken from LIBS_ZH, the same text that the policy shows.
    if (chinese)
        return join({
            coloured(palette::CYAN_HTML, "[b]Quorvale[/b]"),
            "概念、代码与系统设计    Quorvale Project",
            "谱面设计与难度调校    Quorvale Project（基于节拍分析）",
            "",
            "[color=@H@][b]MUSIC · 音乐[/b][/color]",
            "全部 25 首曲目由本项目的资源生成器在构建时作曲并合成，不含任何录制采样或第三方音乐",
            "作者：Quorvale Sound Lab · 授权：CC0 1.0（公有领域贡献）",
            "75 张谱面（EZ / HD / IN）与旋律曲线由同一生成器依据节拍分析写出",
            "⚠ 没有任何曲目采用 NC（禁止商用）许可，可商业使用",
            "",
            "[color=@H@][b]SOUND & FX · 音效与粒子[/b][/color]",
            "击打、连击、界面点击等全部音效由生成器合成（CC0 1.0）",
            "音符的圆球、光环、星形与火花遮罩，判定线与光晕、粒子、玻璃面板与噪声纹理均由游戏自身代码生成",
            "开场视频（Ogg Theora / Vorbis）与工作室标志同样由生成器绘制",
            "CC0 1.0：允许商用与修改，无需署名（此处仍予署名）",
            "",
            "[color=@H@][b]VISUAL · 图标与字体[/b][/color]",
            "界面图标由生成器绘制（CC0 1.0）",
            "字体（SIL Open Font License 1.1，许可全文随字体附带）：",
            "Rajdhani（Indian Type Foundry）",
            "Chakra Petch（Cadson Demak）与 Exo 2（Natanael Gama）",
            "Michroma（Vernon Adams）与 Audiowide（Astigmatic）",
            "着色器由本项目编写（CC0 1.0）",
            "",
            "[color=@H@][b]ENGINE & LIBRARIES · 引擎与参考[/b][/color]",
            "引擎：Quorvale 自有的平台层，构建于以下开源库之上：",
            LIBS_ZH,
            "",
            "[color=@H@][b]THANKS · 特别感谢[/b][/color]",
            "感谢以上开源项目的每一位作者，以及每一位试玩并反馈的玩家",
            "",
            coloured(palette::GOLD_HTML, "游戏仍在打磨中 —— 愿你每一拍都是 Perfect。"),
        });
    // Has the same five sections in the same order as the Chinese credits: music, sound, visual,
    // engine and libraries, thanks. The licence named here for the game's own music, sounds, icons
    // and shaders is also stated in the privacy policy, so a change of licence touches both. Long
    // entries are split into literals whose earlier part ends in a space, which keeps the words
    // apart at the seam.
    return join({
        coloured(palette::CYAN_HTML, "[b]Quorvale[/b]"),
        "Concept, code and systems design    Quorvale Project",
        "Chart design and difficulty tuning    Quorvale Project (based on beat analysis)",
        "",
        "[color=@H@][b]MUSIC[/b][/color]",
        "All 25 tracks are composed and synthesised at build time by the project's own asset generator, from "
        "no recorded sample and no third-party music",
        "Author: Quorvale Sound Lab · licence: CC0 1.0 (public domain dedication)",
        "The 75 charts (EZ / HD / IN) and melody curves are written by the same generator from beat analysis",
        "⚠ No track carries an NC licence; commercial use is allowed",
        "",
        "[color=@H@][b]SOUND & FX[/b][/color]",
        "Every sound effect (hits, combo, interface clicks) is synthesised by the generator (CC0 1.0)",
        "The notes' orb, ring, star and spark masks, the judgment lines and halos, particles, glass panels "
        "and noise textures are generated by the game's own code",
        "The intro video (Ogg Theora / Vorbis) and the studio logo are drawn by the generator as well",
        "CC0 1.0: commercial use and changes allowed, no attribution required (credited all the same)",
        "",
        "[color=@H@][b]VISUAL · ICONS & FONTS[/b][/color]",
        "Interface icons drawn by the generator (CC0 1.0)",
        "Fonts under the SIL Open Font License 1.1 (each licence text ships beside its font):",
        "Rajdhani (Indian Type Foundry)",
        "Chakra Petch (Cadson Demak) and Exo 2 (Natanael Gama)",
        "Michroma (Vernon Adams) and Audiowide (Astigmatic)",
        "Shaders written by the project (CC0 1.0)",
        "",
        "[color=@H@][b]ENGINE & LIBRARIES[/b][/color]",
        "Engine: Quorvale's own platform layer, built on these open-source libraries:",
        LIBS_EN,
        "",
        "[color=@H@][b]THANKS[/b][/color]",
        "Thanks to every author of the projects above, and to every player who tried the game and gave "
        "feedback",
        "",
        coloured(palette::GOLD_HTML, "Still being polished — may every beat you strike be Perfect."),
    });
}

}  // namespace qv::legal_texts
