// First-run setup table, every language but the bilingual mode.
#include "game/text/text_tables.h"

namespace qv {

// A text is found in two steps, first by language code and then by key: "en" and "setup.next" lead
// to "Next". The "zh" and "en" layers hold the same 26 keys, so a key added to one needs its
// counterpart in the other.
const LayeredTextTable& dict_setup() {
    // Built on the first call and shared by later ones. Keys and texts are views of string
    // literals, which live as long as the program; a view of a temporary string would dangle here.
    // A key repeated within a layer adds no second entry, and which of its texts stays is not
    // specified. Some texts depend on others: the subtitle speaks of four steps, matching the
    // language, note, feel and haptic titles, and "setup.haptic_note" quotes the wording of
    // "setup.haptic_standard", so they change together.
    static const LayeredTextTable table = {
        {"zh",
         {
             {"setup.title", "初次设置"},
             {"setup.subtitle", "四步完成基础设置，之后随时可在「设置」里修改"},
             {"setup.footer", "所有选项即时生效并写入存档"},
             {"setup.back", "上一步"},
             {"setup.next", "下一步"},
             {"setup.finish", "完成并开始"},
             {"setup.lang_title", "选择界面语言"},
             {"setup.lang_desc", "切换后立即生效，无需重启"},
             {"setup.note_title", "选择音符样式"},
             {"setup.note_desc", "只改变轮廓与装饰，判定窗口不受影响"},
             {"setup.note_shape", "音符轮廓"},
             {"setup.note_style", "装饰档位"},
             {"setup.note_preview", "实时预览"},
             {"setup.feel_title", "调整手感"},
             {"setup.feel_desc", "帧率越高越顺滑；判定辅助决定窗口宽窄"},
             {"setup.fps", "帧率上限"},
             {"setup.assist", "判定辅助"},
             {"setup.speed", "音符流速"},
             {"setup.haptic_title", "触屏震动"},
             {"setup.haptic_desc", "命中时给手部反馈，可随时关闭"},
             {"setup.haptic_level", "震动强度"},
             {"setup.haptic_off", "关"},
             {"setup.haptic_light", "轻"},
             {"setup.haptic_standard", "标准"},
             {"setup.haptic_strong", "强"},
             {"setup.haptic_note", "Perfect 震感最强，Good 最轻；连击每满 100 会有一次双重震动。建议先从「标准」开始。"},
         }},
        {"en",
         {
             {"setup.title", "First-time setup"},
             {"setup.subtitle", "Four quick steps. Everything can be changed later in Settings."},
             {"setup.footer", "Every choice applies immediately and is saved."},
             {"setup.back", "Back"},
             {"setup.next", "Next"},
             {"setup.finish", "Finish & play"},
             {"setup.lang_title", "Choose your language"},
             {"setup.lang_desc", "Applies instantly — no restart needed."},
             {"setup.note_title", "Pick your note style"},
             {"setup.note_desc", "Outline and decoration only; judgment is unchanged."},
             {"setup.note_shape", "Note outline"},
             {"setup.note_style", "Decoration level"},
             {"setup.note_preview", "Live preview"},
             {"setup.feel_title", "Tune the feel"},
             {"setup.feel_desc", "Higher frame rate is smoother; assist sets how wide the timing window is."},
             {"setup.fps", "Frame rate cap"},
             {"setup.assist", "Judgment assist"},
             {"setup.speed", "Note speed"},
             {"setup.haptic_title", "Haptic feedback"},
             {"setup.haptic_desc", "Feel every hit in your hand. Can be turned off anytime."},
             {"setup.haptic_level", "Vibration strength"},
             {"setup.haptic_off", "Off"},
             {"setup.haptic_light", "Light"},
             {"setup.haptic_standard", "Standard"},
             {"setup.haptic_strong", "Strong"},
             {"setup.haptic_note", "Perfect gives the firmest pulse and Good the lightest; every 100 combo adds a double pulse. We suggest starting with Standard."},
         }},
    };
    // The reference stays valid until static objects are destroyed at exit. The table is const, so
    // callers look entries up with find() or at(), as [] does not compile on it.
    return table;
}

}  // namespace qv
