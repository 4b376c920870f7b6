#!/usr/bin/env bash
# What a screen reader reads of the running program over AT-SPI, compared with what it should
# read: every control of the dialog with its role, name, value, description and relations, before
# and after Alt+T; the description change that tells the results to the control with the focus;
# a message box read as an alert with its text; the about box's link read as a link with its address.
#
# Usage: accessibility.sh <zov-oziror>
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/own_bus.sh" "$@"
source "$here/lib.sh"
e2e_require xdotool dbus-send /usr/bin/python3
atspi() { /usr/bin/python3 "$here/atspi.py" "$@"; }

exe=$1

# The accessibility bus first: Qt looks for it as the program starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || e2e_fail "no accessibility bus (package at-spi2-core)"
e2e_start app env TZ=Asia/Shanghai QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"

# expect_table WHAT WINDOW: waits until the table of WINDOW (see atspi.py) is the one on stdin;
# fails showing the difference.
expect_table()
{
    local what=$1 window=$2
    cat >"$E2E_TMP/expected"
    _e2e_table_is()
    {
        atspi table "$APP_PID" "$window" >"$E2E_TMP/actual" 2>/dev/null && cmp -s "$E2E_TMP/expected" "$E2E_TMP/actual"
    }
    e2e_until "$E2E_TIMEOUT" _e2e_table_is || {
        diff -u --label expected --label "read over AT-SPI" "$E2E_TMP/expected" "$E2E_TMP/actual" >&2 || true
        e2e_fail "$what: not what a screen reader should read (above: - expected, + read)"
    }
}

# Children come in template order; a group box holds the controls it encloses.
expect_table "the dialog as it opens" "dialog zov-oziror" <<'TABLE'
dialog | zov-oziror | - |  |  |
  button | 转换(T) | - |  |  |
  panel | 待转换时间 | - |  |  |
    text | 年 | 2011 |  | focused | labelled-by label 年
    text | 月 | 1 |  |  | labelled-by label 月
    text | 日 | 1 |  |  | labelled-by label 日
    text | 时 | 0 |  |  | labelled-by label 时
    text | 分 | 0 |  |  | labelled-by label 分
    text | 秒 | 0 |  |  | labelled-by label 秒
    label | 年 | - |  |  | label-for text 年
    label | 月 | - |  |  | label-for text 月
    label | 日 | - |  |  | label-for text 日
    label | 时 | - |  |  | label-for text 时
    label | 分 | - |  |  | label-for text 分
    label | 秒 | - |  |  | label-for text 秒
  panel | 转换结果 | - |  |  |
    text | 时间戳 | 0 |  |  | labelled-by label 时间戳
    label | 对应时间 |  |  |  | labelled-by label 对应时间
    label | 时间戳 | - |  |  | label-for text 时间戳
    label | 对应时间 | - |  |  | label-for label 对应时间
  panel | 反向转换 | - |  |  |
    text | 时间戳 | 0 |  |  | labelled-by label 时间戳
    label | 对应时间 |  |  |  | labelled-by label 对应时间
    label | 时间戳 | - |  |  | label-for text 时间戳
    label | 对应时间 | - |  |  | label-for label 对应时间
TABLE

# Alt+T from the year box: the results come to the focused box as its new description, the event a
# screen reader presents for the control it is on.
results='转换结果 时间戳 1293811200，转换结果 对应时间 2011-01-01 00:00:00，反向转换 对应时间 1970-01-01 08:00:00'
told=$(atspi described "$APP_PID" xdotool key alt+t) || e2e_fail "Alt+T changed no description: $told"
[[ $told == "text 年: $results" ]] || e2e_fail "Alt+T told '$told'"
expect_table "the dialog after Alt+T" "dialog zov-oziror" <<TABLE
dialog | zov-oziror | - |  |  |
  button | 转换(T) | - |  |  |
  panel | 待转换时间 | - |  |  |
    text | 年 | 2011 | $results | focused | labelled-by label 年
    text | 月 | 1 |  |  | labelled-by label 月
    text | 日 | 1 |  |  | labelled-by label 日
    text | 时 | 0 |  |  | labelled-by label 时
    text | 分 | 0 |  |  | labelled-by label 分
    text | 秒 | 0 |  |  | labelled-by label 秒
    label | 年 | - |  |  | label-for text 年
    label | 月 | - |  |  | label-for text 月
    label | 日 | - |  |  | label-for text 日
    label | 时 | - |  |  | label-for text 时
    label | 分 | - |  |  | label-for text 分
    label | 秒 | - |  |  | label-for text 秒
  panel | 转换结果 | - |  |  |
    text | 时间戳 | 1293811200 |  |  | labelled-by label 时间戳
    label | 对应时间 | 2011-01-01 00:00:00 |  |  | labelled-by label 对应时间
    label | 时间戳 | - |  |  | label-for text 时间戳
    label | 对应时间 | - |  |  | label-for label 对应时间
  panel | 反向转换 | - |  |  |
    text | 时间戳 | 0 |  |  | labelled-by label 时间戳
    label | 对应时间 | 1970-01-01 08:00:00 |  |  | labelled-by label 对应时间
    label | 时间戳 | - |  |  | label-for text 时间戳
    label | 对应时间 | - |  |  | label-for label 对应时间
TABLE

# A year that is not a number: the message box is an alert that holds its text, its button focused.
e2e_key ctrl+a
e2e_type x
e2e_key alt+t
expect_table "the message box" "alert zov-oziror" <<'TABLE'
alert | zov-oziror | - |  |  |
  image |  | - |  |  |
  label | 请输入一个整数。 | - |  |  |
  panel |  | - |  |  |
    button | 确定 | - |  | focused |
TABLE
e2e_key Return
e2e_wait_focus "$main"

# The about box, from the own menu (no window manager here keeps Alt+Space): its link is a link
# whose description is the address it opens.
atspi menu "$APP_PID" 关于 xdotool key alt+space >/dev/null || e2e_fail "no about entry in the own menu"
expect_table "the about box" "dialog 关于" <<'TABLE'
dialog | 关于 | - |  |  |
  image |  | - |  |  |
  label | zov-oziror V0.2 | - |  |  |
  label | 本地时间与时间戳互转 | - |  |  |
  button | 确定 | - |  | focused |
  link | example.org | - | https://example.org/zov-oziror |  |
TABLE
echo "PASS: the dialog, its results, a message box and the about box read over AT-SPI as expected"
