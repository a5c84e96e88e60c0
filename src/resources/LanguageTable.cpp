/*
 * Picks a language file from the locale environment variables, loads it into a document and copies
 * the text of every lookup key into a hash, so later text() calls read only the hash.
 * fileForLocale only builds a path. load must run before text() returns anything. lookUp moves the
 * document's cursor and restarts it with Rewind on each call.
 */
#include "resources/LanguageTable.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {
// "de_DE.UTF-8@euro" -> "de_DE"
QString withoutCodesetAndModifier(QString locale) {
    // Cuts at the first '.' or '@', whichever comes first, so "sr_RS@latin" becomes "sr_RS". A
    // name with neither is only trimmed.
    const qsizetype cut = locale.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        locale.truncate(cut);
    return locale.trimmed();
}

bool isPlainLocale(const QString& name) {
    return name == u"C" || name == u"POSIX";
}
}  // namespace

QString LanguageTable::fileForLocale(const QString& directory) {
    // directory is joined as it is, so it must end with a separator for the built paths to land
    // inside it.
    const QString english = directory + QStringLiteral("language.xml");
    QString locale;
    // The first non-empty variable wins. When none is set, locale stays empty, is not C or POSIX,
    // and ends up as an empty entry that is skipped below.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    locale = withoutCodesetAndModifier(locale);
    if (isPlainLocale(locale))
        return english;

    // With LANGUAGE="pt_BR:de" and LANG="fr_FR.UTF-8", the files tried are language_pt_BR.xml,
    // language_pt.xml, language_de.xml, language_fr_FR.xml and language_fr.xml, then language.xml.
    QStringList wanted = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    wanted << locale;
    for (const QString& entry : std::as_const(wanted)) {
        const QString name = withoutCodesetAndModifier(entry);
        // A name that could reach outside the folder is no language.
        if (name.isEmpty() || name.contains(u'/') || isPlainLocale(name))
            continue;
        const QString language = name.section(u'_', 0, 0);
        // An English entry ends the search here, even when a later entry names a file that exists.
        if (language == u"en")
            return english;
        for (const QString& candidate : {name, language}) {
            const QString path = directory + QStringLiteral("language_%1.xml").arg(candidate);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return english;
}

const std::array<const char16_t*, LanguageTable::LookupCount>& LanguageTable::lookupKeys() {
    static const std::array<const char16_t*, LookupCount> keys = {
        u"str_title",         u"str_restore",      u"str_config",        u"str_config_msg1",
        u"str_version",       u"str_settingdoc",   u"str_docname",       u"str_autopath",
        u"str_autoswitch",    u"str_import",       u"str_export",        u"str_profile_title",
        u"str_buttondefault", u"str_buttonedit",   u"str_singlecomb",    u"str_macro",
        u"str_base",          u"str_media",        u"str_mouse",         u"str_OK",
        u"str_Cancel",        u"str_Apply",        u"str_Restore",       u"str_singlekey",
        u"str_combkey",       u"str_input_key",    u"str_comblist",      u"str_startrecord",
        u"str_endrecord",     u"str_new",          u"str_del",           u"str_baseinfo",
        u"str_mouseinfo",     u"str_macrolist",    u"str_editlist",      u"str_looptimes",
        u"str_autodelay",     u"str_modifydelay",  u"str_newmacro",      u"str_mouse_left",
        u"str_mouse_right",   u"str_mouse_middle", u"str_mouse_dbclick", u"str_mouse_pre",
        u"str_mouse_next",    u"str_swap",         u"str_close",         u"str_lock",
        u"str_run",           u"str_show",         u"str_cut",           u"str_copy",
        u"str_past",          u"str_all",          u"str_find",          u"str_new",
        u"str_print",         u"str_save",         u"str_undo",          u"str_media_info1",
        u"str_media_info2",   u"str_players",      u"str_play",          u"str_stop",
        u"str_pre",           u"str_next",         u"str_voldown",       u"str_volup",
        u"str_mute",          u"str_back",         u"str_forword",       u"str_refresh",
        u"str_b_stop",        u"str_search",       u"str_favorites",     u"str_home",
        u"str_mail",          u"str_explorer",     u"str_cal",           u"str_exit",
        u"str_configuration", u"str_profile",      u"str_comb",          u"str_tip",
        u"str_msg1",          u"str_msg4",         u"str_msg5",          u"str_restore_title",
        u"str_rate_title",    u"str_rate_msg",     u"str_enter_clup",    u"str_update_tip",
        u"str_update_msg",
    };
    return keys;
}

LanguageTable& LanguageTable::instance() {
    static LanguageTable table;
    return table;
}

// A fresh document replaces the old one first, so a file that fails to load leaves every key empty
// rather than keeping a previous file's text.
void LanguageTable::load(const QString& path) {
    strings_.clear();
    document_ = XmlDocument();
    if (document_.LoadFile(path))
        document_.ParseDocument();
    // Every key is inserted, found or not. str_new is looked up twice with the same result, so its
    // second insert changes nothing.
    for (const char16_t* key : lookupKeys()) {
        const QString name = QString::fromUtf16(key);
        strings_.insert(name, lookUp(name));
    }
}

// The first NextChildElement selects the root and then its "config" child, and EnterElement makes
// that config current. When the key is not among its children, the failed search keeps the cursor,
// so the next turn finds a "config" inside that config, one level deeper each turn.
QString LanguageTable::lookUp(QStringView key) {
    document_.Rewind();
    while (document_.NextChildElement(u"config")) {
        document_.EnterElement();
        if (document_.NextChildElement(key))
            return document_.ChildText();
    }
    return {};
}

QString LanguageTable::text(const QString& key) const {
    return strings_.value(key);
}
