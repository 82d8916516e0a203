#include "foundation/text/calendar_names.h"

namespace {

// Day names, Monday first.
// 1: Monday; Tuesday; Wednesday; Thursday; Friday; Saturday; Sunday
constexpr const char* kDayNames1[7] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};
// 2: Monday; Tuesday; Wednesday; Thursday; Friday; Saturday; Sunday
constexpr const char* kDayNames2[7] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};
// 3: Lundi; Mardi; Mercredi; Jeudi; Vendredi; Samedi; Dimanche
constexpr const char* kDayNames3[7] = {
    "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche",
};
// 4: Montag; Dienstag; Mittwoch; Donnerstag; Freitag; Samstag; Sonntag
constexpr const char* kDayNames4[7] = {
    "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag",
};
// 5: Lunedì; Martedì; Mercoledì; Giovedì; Venerdì; Sabato; Domenica
constexpr const char* kDayNames5[7] = {
    "Luned\xEC", "Marted\xEC", "Mercoled\xEC", "Gioved\xEC", "Venerd\xEC", "Sabato", "Domenica",
};
// 6: Lunes; Martes; Miércoles; Jueves; Viernes; Sábado; Domingo
constexpr const char* kDayNames6[7] = {
    "Lunes", "Martes", "Mi\xE9rcoles", "Jueves", "Viernes", "S\xE1" "bado", "Domingo",
};
// 7: Maandag; Dinsdag; Woensdag; Donderdag; Vrijdag; Zaterdag; Zondag
constexpr const char* kDayNames7[7] = {
    "Maandag", "Dinsdag", "Woensdag", "Donderdag", "Vrijdag", "Zaterdag", "Zondag",
};
// 8: mandag; tirsdag; onsdag; torsdag; fredag; lørdag; søndag
constexpr const char* kDayNames8[7] = {
    "mandag", "tirsdag", "onsdag", "torsdag", "fredag", "l\xF8rdag", "s\xF8ndag",
};
// 9: Måndag; Tisdag; Onsdag; Torsdag; Fredag; Lördag; Söndag
constexpr const char* kDayNames9[7] = {
    "M\xE5ndag", "Tisdag", "Onsdag", "Torsdag", "Fredag", "L\xF6rdag", "S\xF6ndag",
};
// 10: mandag; tirsdag; onsdag; torsdag; fredag; lørdag; søntag
constexpr const char* kDayNames10[7] = {
    "mandag", "tirsdag", "onsdag", "torsdag", "fredag", "l\xF8rdag", "s\xF8ntag",
};
// 11: Maanantai; Tiistai; Keskiviikko; Torstai; Perjantai; Lauantai; Sunnuntai
constexpr const char* kDayNames11[7] = {
    "Maanantai", "Tiistai", "Keskiviikko", "Torstai", "Perjantai", "Lauantai", "Sunnuntai",
};
// 12: Hebrew, stored right to left as it is shown
constexpr const char* kDayNames12[7] = {
    "\xB4\xE1\xED\xE5\xE9", "\xB4\xE2\xED\xE5\xE9", "\xB4\xE3\xED\xE5\xE9", "\xB4\xE4\xED\xE5\xE9",
    "\xB4\xE5\xED\xE5\xE9", "\xFA\xE1\xF9", "\xB4\xE0\xED\xE5\xE9",
};
// 13: понедельник; вторник; среда; четверг; пятница; суббота; воскресенье
constexpr const char* kDayNames13[7] = {
    "\xEF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA", "\xE2\xF2\xEE\xF0\xED\xE8\xEA",
    "\xF1\xF0\xE5\xE4\xE0", "\xF7\xE5\xF2\xE2\xE5\xF0\xE3", "\xEF\xFF\xF2\xED\xE8\xF6\xE0",
    "\xF1\xF3\xE1\xE1\xEE\xF2\xE0", "\xE2\xEE\xF1\xEA\xF0\xE5\xF1\xE5\xED\xFC\xE5",
};
// 14: Segunda-feira; Terça-feira; Quarta-feira; Quinta-feira; Sexta-feira; Sábado; Domingo
constexpr const char* kDayNames14[7] = {
    "Segunda-feira", "Ter\xE7" "a-feira", "Quarta-feira", "Quinta-feira", "Sexta-feira",
    "S\xE1" "bado", "Domingo",
};
// 15: 月曜; 火曜; 水曜; 木曜; 金曜; 土曜; 日曜
constexpr const char* kDayNames15[7] = {
    "\x8C\x8E\x97j", "\x89\xCE\x97j", "\x90\x85\x97j", "\x96\xD8\x97j", "\x8B\xE0\x97j",
    "\x93y\x97j", "\x93\xFA\x97j",
};
// 16: Poniedziałek; Wtorek; Środa; Czwartek; Piątek; Sobota; Niedziela
constexpr const char* kDayNames16[7] = {
    "Poniedzia\xB3" "ek", "Wtorek", "\x8Croda", "Czwartek", "Pi\xB9tek", "Sobota", "Niedziela",
};
// 17: 星期一; 星期二; 星期三; 星期四; 星期五; 星期六; 星期日
constexpr const char* kDayNames17[7] = {
    "\xD0\xC7\xC6\xDA\xD2\xBB", "\xD0\xC7\xC6\xDA\xB6\xFE", "\xD0\xC7\xC6\xDA\xC8\xFD",
    "\xD0\xC7\xC6\xDA\xCB\xC4", "\xD0\xC7\xC6\xDA\xCE\xE5", "\xD0\xC7\xC6\xDA\xC1\xF9",
    "\xD0\xC7\xC6\xDA\xC8\xD5",
};
// 18: Monday; Tuesday; Wednesday; Thursday; Friday; Saturday; Sunday
constexpr const char* kDayNames18[7] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};
// 19: จ; อ; พ; พฤ; ศ; ส; อา
constexpr const char* kDayNames19[7] = {
    "\xA8", "\xCD", "\xBE", "\xBE\xC4", "\xC8", "\xCA", "\xCD\xD2",
};
// 20: Monday; Tuesday; Wednesday; Thursday; Friday; Saturday; Sunday
constexpr const char* kDayNames20[7] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};
constexpr const char* const* kDayNames[20] = {
    kDayNames1, kDayNames2, kDayNames3, kDayNames4, kDayNames5, kDayNames6, kDayNames7, kDayNames8,
    kDayNames9, kDayNames10, kDayNames11, kDayNames12, kDayNames13, kDayNames14, kDayNames15,
    kDayNames16, kDayNames17, kDayNames18, kDayNames19, kDayNames20,
};

// Abbreviated day names.
// 1: Mon; Tue; Wed; Thur; Fri; Sat; Sun
constexpr const char* kShortDayNames1[7] = {
    "Mon", "Tue", "Wed", "Thur", "Fri", "Sat", "Sun",
};
// 2: Mon; Tue; Wed; Thur; Fri; Sat; Sun
constexpr const char* kShortDayNames2[7] = {
    "Mon", "Tue", "Wed", "Thur", "Fri", "Sat", "Sun",
};
// 3: lun; mar; mer; jeu; ven; sam; dim
constexpr const char* kShortDayNames3[7] = {
    "lun", "mar", "mer", "jeu", "ven", "sam", "dim",
};
// 4: Mo; Di; Mi; Do; Fr; Sa; So
constexpr const char* kShortDayNames4[7] = {
    "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So",
};
// 5: Lun; Mar; Mer; Gio; Ven; Sab; Dom
constexpr const char* kShortDayNames5[7] = {
    "Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom",
};
// 6: L; M; X; J; V; S; D
constexpr const char* kShortDayNames6[7] = {
    "L", "M", "X", "J", "V", "S", "D",
};
// 7: Ma; Di; Wo; Do; Vr; Za; Zo
constexpr const char* kShortDayNames7[7] = {
    "Ma", "Di", "Wo", "Do", "Vr", "Za", "Zo",
};
// 9: Mån; Tis; Ons; Tor; Fre; Lör; Sön
constexpr const char* kShortDayNames9[7] = {
    "M\xE5n", "Tis", "Ons", "Tor", "Fre", "L\xF6r", "S\xF6n",
};
// 11: ma; ti; ke; to; pe; la; su
constexpr const char* kShortDayNames11[7] = {
    "ma", "ti", "ke", "to", "pe", "la", "su",
};
// 13: Пн; Вт; Ср; Чт; Пт; Сб; Вс
constexpr const char* kShortDayNames13[7] = {
    "\xCF\xED", "\xC2\xF2", "\xD1\xF0", "\xD7\xF2", "\xCF\xF2", "\xD1\xE1", "\xC2\xF1",
};
// 14: Seg; Ter; Qua; Qui; Sex; Sab; Dom
constexpr const char* kShortDayNames14[7] = {
    "Seg", "Ter", "Qua", "Qui", "Sex", "Sab", "Dom",
};
// 15: 月; 火; 水; 木; 金; 土; 日
constexpr const char* kShortDayNames15[7] = {
    "\x8C\x8E", "\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0", "\x93y", "\x93\xFA",
};
// 16: Pn; Wt; Śr; Cz; Pt; So; N
constexpr const char* kShortDayNames16[7] = {
    "Pn", "Wt", "\x8Cr", "Cz", "Pt", "So", "N",
};
// 17: 一; 二; 三; 四; 五; 六; 日
constexpr const char* kShortDayNames17[7] = {
    "\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4", "\xCE\xE5", "\xC1\xF9", "\xC8\xD5",
};
// 18: Mon; Tue; Wed; Thu; Fri; Sat; Sun
constexpr const char* kShortDayNames18[7] = {
    "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
};
// 19: จ; อ; พ; พฤ; ศ; ส; อา
constexpr const char* kShortDayNames19[7] = {
    "\xA8", "\xCD", "\xBE", "\xBE\xC4", "\xC8", "\xCA", "\xCD\xD2",
};
// 20: Mon; Tue; Wed; Thu; Fri; Sat; Sun
constexpr const char* kShortDayNames20[7] = {
    "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
};
constexpr const char* const* kShortDayNames[20] = {
    kShortDayNames1, kShortDayNames2, kShortDayNames3, kShortDayNames4, kShortDayNames5,
    kShortDayNames6, kShortDayNames7, nullptr, kShortDayNames9, nullptr, kShortDayNames11, nullptr,
    kShortDayNames13, kShortDayNames14, kShortDayNames15, kShortDayNames16, kShortDayNames17,
    kShortDayNames18, kShortDayNames19, kShortDayNames20,
};

// Month names, January first.
// 1: January; February; March; April; May; June; July; August; September; October; November; December
constexpr const char* kMonthNames1[12] = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December",
};
// 2: January; February; March; April; May; June; July; August; September; October; November; December
constexpr const char* kMonthNames2[12] = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December",
};
// 3: janvier; février; mars; avril; mai; juin; juillet; août; septembre; octobre; novembre; décembre
constexpr const char* kMonthNames3[12] = {
    "janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre",
    "octobre", "novembre", "d\xE9" "cembre",
};
// 4: Januar; Februar; März; April; Mai; Juni; Juli; August; September; Oktober; November; Dezember
constexpr const char* kMonthNames4[12] = {
    "Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September",
    "Oktober", "November", "Dezember",
};
// 5: Gennaio; Febbraio; Marzo; Aprile; Maggio; Giugno; Luglio; Agosto; Settembre; Ottobre; Novembre; Dicembre
constexpr const char* kMonthNames5[12] = {
    "Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto", "Settembre",
    "Ottobre", "Novembre", "Dicembre",
};
// 6: Enero; Febrero; Marzo; Abril; Mayo; Junio; Julio; Agosto; Septiembre; Octubre; Noviembre; Diciembre
constexpr const char* kMonthNames6[12] = {
    "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre",
    "Octubre", "Noviembre", "Diciembre",
};
// 7: Januari; Februari; Maart; April; Mei; Juni; Juli; Augustus; September; Oktober; November; December
constexpr const char* kMonthNames7[12] = {
    "Januari", "Februari", "Maart", "April", "Mei", "Juni", "Juli", "Augustus", "September",
    "Oktober", "November", "December",
};
// 8: januar; februar; marts; april; maj; juni; juli; august; september; oktober; november; december
constexpr const char* kMonthNames8[12] = {
    "januar", "februar", "marts", "april", "maj", "juni", "juli", "august", "september", "oktober",
    "november", "december",
};
// 9: Januari; Februari; Mars; April; Maj; Juni; Juli; Augusti; September; Oktober; November; December
constexpr const char* kMonthNames9[12] = {
    "Januari", "Februari", "Mars", "April", "Maj", "Juni", "Juli", "Augusti", "September",
    "Oktober", "November", "December",
};
// 11: tamikuu; helmikuu; maaliskuu; huhtikuu; toukokuu; kesäkuu; heinäkuu; elokuu; syyskuu; lokakuu; marraskuu; joulukuu
constexpr const char* kMonthNames11[12] = {
    "tamikuu", "helmikuu", "maaliskuu", "huhtikuu", "toukokuu", "kes\xE4kuu", "hein\xE4kuu",
    "elokuu", "syyskuu", "lokakuu", "marraskuu", "joulukuu",
};
// 12: Hebrew, stored right to left as it is shown
constexpr const char* kMonthNames12[12] = {
    "\xE9\xEA\xF9\xFA", "untranslated", "untranslated", "untranslated", "untranslated",
    "untranslated", "untranslated", "untranslated", "untranslated", "untranslated", "untranslated",
    "untranslated",
};
// 13: январь; февраль; март; апрель; май; июнь; июль; август; сентябрь; октябрь; ноябрь; декабрь
constexpr const char* kMonthNames13[12] = {
    "\xFF\xED\xE2\xE0\xF0\xFC", "\xF4\xE5\xE2\xF0\xE0\xEB\xFC", "\xEC\xE0\xF0\xF2",
    "\xE0\xEF\xF0\xE5\xEB\xFC", "\xEC\xE0\xE9", "\xE8\xFE\xED\xFC", "\xE8\xFE\xEB\xFC",
    "\xE0\xE2\xE3\xF3\xF1\xF2", "\xF1\xE5\xED\xF2\xFF\xE1\xF0\xFC", "\xEE\xEA\xF2\xFF\xE1\xF0\xFC",
    "\xED\xEE\xFF\xE1\xF0\xFC", "\xE4\xE5\xEA\xE0\xE1\xF0\xFC",
};
// 14: Janeiro; Fevereiro; Março; Abril; Maio; Junho; Julho; Agosto; Setembro; Outubro; Novembro; Dezembro
constexpr const char* kMonthNames14[12] = {
    "Janeiro", "Fevereiro", "Mar\xE7o", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
    "Outubro", "Novembro", "Dezembro",
};
// 15: 1月; 2月; 3月; 4月; 5月; 6月; 7月; 8月; 9月; 10月; 11月; 12月
constexpr const char* kMonthNames15[12] = {
    "1\x8C\x8E", "2\x8C\x8E", "3\x8C\x8E", "4\x8C\x8E", "5\x8C\x8E", "6\x8C\x8E", "7\x8C\x8E",
    "8\x8C\x8E", "9\x8C\x8E", "10\x8C\x8E", "11\x8C\x8E", "12\x8C\x8E",
};
// 16: Styczeń; Luty; Marzec; Kwiecień; Maj; Czerwiec; Lipiec; Sierpień; Wrzesień; Październik; Listopad; Grudzień
constexpr const char* kMonthNames16[12] = {
    "Stycze\xF1", "Luty", "Marzec", "Kwiecie\xF1", "Maj", "Czerwiec", "Lipiec", "Sierpie\xF1",
    "Wrzesie\xF1", "Pa\x9F" "dziernik", "Listopad", "Grudzie\xF1",
};
// 17: 1月; 2月; 3月; 4月; 5月; 6月; 7月; 8月; 9月; 10月; 11月; 12月
constexpr const char* kMonthNames17[12] = {
    "1\xD4\xC2", "2\xD4\xC2", "3\xD4\xC2", "4\xD4\xC2", "5\xD4\xC2", "6\xD4\xC2", "7\xD4\xC2",
    "8\xD4\xC2", "9\xD4\xC2", "10\xD4\xC2", "11\xD4\xC2", "12\xD4\xC2",
};
// 18: January; February; March; April; May; June; July; August; September; October; November; December
constexpr const char* kMonthNames18[12] = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December",
};
// 19: มกราคม; กุมภาพันธ์; มีนาคม; เมษายน; พฤษภาคม; มิถุนายน; กรกฎาคม; สิงหาคม; กันยายน; ตุลาคม; พฤศจิกายน; ธันวาคม
constexpr const char* kMonthNames19[12] = {
    "\xC1\xA1\xC3\xD2\xA4\xC1", "\xA1\xD8\xC1\xC0\xD2\xBE\xD1\xB9\xB8\xEC",
    "\xC1\xD5\xB9\xD2\xA4\xC1", "\xE0\xC1\xC9\xD2\xC2\xB9", "\xBE\xC4\xC9\xC0\xD2\xA4\xC1",
    "\xC1\xD4\xB6\xD8\xB9\xD2\xC2\xB9", "\xA1\xC3\xA1\xAE\xD2\xA4\xC1",
    "\xCA\xD4\xA7\xCB\xD2\xA4\xC1", "\xA1\xD1\xB9\xC2\xD2\xC2\xB9", "\xB5\xD8\xC5\xD2\xA4\xC1",
    "\xBE\xC4\xC8\xA8\xD4\xA1\xD2\xC2\xB9", "\xB8\xD1\xB9\xC7\xD2\xA4\xC1",
};
// 20: January; February; March; April; May; June; July; August; September; October; November; December
constexpr const char* kMonthNames20[12] = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December",
};
constexpr const char* const* kMonthNames[20] = {
    kMonthNames1, kMonthNames2, kMonthNames3, kMonthNames4, kMonthNames5, kMonthNames6,
    kMonthNames7, kMonthNames8, kMonthNames9, nullptr, kMonthNames11, kMonthNames12, kMonthNames13,
    kMonthNames14, kMonthNames15, kMonthNames16, kMonthNames17, kMonthNames18, kMonthNames19,
    kMonthNames20,
};

// Abbreviated month names.
// 1: Jan; Feb; Mar; Apr; May; Jun; Jul; Aug; Sep; Oct; Nov; Dec
constexpr const char* kShortMonthNames1[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
// 2: Jan; Feb; Mar; Apr; May; Jun; Jul; Aug; Sep; Oct; Nov; Dec
constexpr const char* kShortMonthNames2[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
// 3: jan; fév; mar; Avr; mai; juin; juil; août; sept; oct; nov; déc
constexpr const char* kShortMonthNames3[12] = {
    "jan", "f\xE9v", "mar", "Avr", "mai", "juin", "juil", "ao\xFBt", "sept", "oct", "nov",
    "d\xE9" "c",
};
// 4: Jan; Feb; Mär; Apr; Mai; Jun; Jul; Aug; Sep; Okt; Nov; Dez
constexpr const char* kShortMonthNames4[12] = {
    "Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez",
};
// 5: Gen; Feb; Mar; Apr; Mag; Giu; Lug; Ago; Set; Ott; Nov; Dic
constexpr const char* kShortMonthNames5[12] = {
    "Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic",
};
// 6: En; Feb; Mar; Abr; Mayo; Jun; Jul; Ag; Sep; Oct; Nov; Dic
constexpr const char* kShortMonthNames6[12] = {
    "En", "Feb", "Mar", "Abr", "Mayo", "Jun", "Jul", "Ag", "Sep", "Oct", "Nov", "Dic",
};
// 7: Jan; Feb; Mrt; Apr; Mei; Jun; Jul; Aug; Sep; Okt; Nov; Dec
constexpr const char* kShortMonthNames7[12] = {
    "Jan", "Feb", "Mrt", "Apr", "Mei", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec",
};
// 9: Jan; Feb; Mar; Apr; Maj; Jun; Jul; Aug; Sep; Okt; Nov; Dec
constexpr const char* kShortMonthNames9[12] = {
    "Jan", "Feb", "Mar", "Apr", "Maj", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec",
};
// 13: янв; фев; мар; апр; май; июн; июл; авг; сен; окт; ноя; дек
constexpr const char* kShortMonthNames13[12] = {
    "\xFF\xED\xE2", "\xF4\xE5\xE2", "\xEC\xE0\xF0", "\xE0\xEF\xF0", "\xEC\xE0\xE9", "\xE8\xFE\xED",
    "\xE8\xFE\xEB", "\xE0\xE2\xE3", "\xF1\xE5\xED", "\xEE\xEA\xF2", "\xED\xEE\xFF", "\xE4\xE5\xEA",
};
// 14: Jan; Fev; Mar; Abr; Mai; Jun; Jul; Ago; Set; Out; Nov; Dez
constexpr const char* kShortMonthNames14[12] = {
    "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez",
};
// 15: 1月; 2月; 3月; 4月; 5月; 6月; 7月; 8月; 9月; 10月; 11月; 12月
constexpr const char* kShortMonthNames15[12] = {
    "1\x8C\x8E", "2\x8C\x8E", "3\x8C\x8E", "4\x8C\x8E", "5\x8C\x8E", "6\x8C\x8E", "7\x8C\x8E",
    "8\x8C\x8E", "9\x8C\x8E", "10\x8C\x8E", "11\x8C\x8E", "12\x8C\x8E",
};
// 16: Sty; Lut; Mar; Kwi; Maj; Cze; Lip; Sie; Wrz; Paź; Lis; Gru
constexpr const char* kShortMonthNames16[12] = {
    "Sty", "Lut", "Mar", "Kwi", "Maj", "Cze", "Lip", "Sie", "Wrz", "Pa\x9F", "Lis", "Gru",
};
// 17: 1月; 2月; 3月; 4月; 5月; 6月; 7月; 8月; 9月; 10月; 11月; 12月
constexpr const char* kShortMonthNames17[12] = {
    "1\xD4\xC2", "2\xD4\xC2", "3\xD4\xC2", "4\xD4\xC2", "5\xD4\xC2", "6\xD4\xC2", "7\xD4\xC2",
    "8\xD4\xC2", "9\xD4\xC2", "10\xD4\xC2", "11\xD4\xC2", "12\xD4\xC2",
};
// 18: Jan; Feb; Mar; Apr; May; Jun; Jul; Aug; Sep; Oct; Nov; Dec
constexpr const char* kShortMonthNames18[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
// 19: มกราคม; กุมภาพันธ์; มีนาคม; เมษายน; พฤษภาคม; มิถุนายน; กรกฎาคม; สิงหาคม; กันยายน; ตุลาคม; พฤศจิกายน; ธันวาคม
constexpr const char* kShortMonthNames19[12] = {
    "\xC1\xA1\xC3\xD2\xA4\xC1", "\xA1\xD8\xC1\xC0\xD2\xBE\xD1\xB9\xB8\xEC",
    "\xC1\xD5\xB9\xD2\xA4\xC1", "\xE0\xC1\xC9\xD2\xC2\xB9", "\xBE\xC4\xC9\xC0\xD2\xA4\xC1",
    "\xC1\xD4\xB6\xD8\xB9\xD2\xC2\xB9", "\xA1\xC3\xA1\xAE\xD2\xA4\xC1",
    "\xCA\xD4\xA7\xCB\xD2\xA4\xC1", "\xA1\xD1\xB9\xC2\xD2\xC2\xB9", "\xB5\xD8\xC5\xD2\xA4\xC1",
    "\xBE\xC4\xC8\xA8\xD4\xA1\xD2\xC2\xB9", "\xB8\xD1\xB9\xC7\xD2\xA4\xC1",
};
// 20: Jan; Feb; Mar; Apr; May; Jun; Jul; Aug; Sep; Oct; Nov; Dec
constexpr const char* kShortMonthNames20[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
constexpr const char* const* kShortMonthNames[20] = {
    kShortMonthNames1, kShortMonthNames2, kShortMonthNames3, kShortMonthNames4, kShortMonthNames5,
    kShortMonthNames6, kShortMonthNames7, nullptr, kShortMonthNames9, nullptr, nullptr, nullptr,
    kShortMonthNames13, kShortMonthNames14, kShortMonthNames15, kShortMonthNames16,
    kShortMonthNames17, kShortMonthNames18, kShortMonthNames19, kShortMonthNames20,
};
}  // namespace

uint32_t WQCalendarTableSize(eWQCalendarTable table)
{
    return table == eWQCalendarTable::DayNames || table == eWQCalendarTable::ShortDayNames ? 7 : 12;
}

const char* const* WQCalendarNames(eWQCalendarTable table, uint32_t language)
{
    if (language < 1 || language > 20)
        return nullptr;
    switch (table) {
    case eWQCalendarTable::DayNames: return kDayNames[language - 1];
    case eWQCalendarTable::ShortDayNames: return kShortDayNames[language - 1];
    case eWQCalendarTable::MonthNames: return kMonthNames[language - 1];
    case eWQCalendarTable::ShortMonthNames: return kShortMonthNames[language - 1];
    }
    return nullptr;
}
