#!/usr/bin/env bash
# The send page in the running application on a private X server (started by
# run-with-xvfb), used as a user uses it: six prompts (five sample templates written out
# in full, with switches, check boxes, a stepper, radio groups, multi-selects, cyclers,
# a drop-down, a slider and an optional field, and one with the other control kinds) in a
# fresh profile; the first opened from its card, the others reached with Alt+Right; the text fields filled by typing, the
# prompt copied with Control+Shift+C, the window hidden with the global hotkey and the
# clipboard read back with xclip: it must equal the composed prompt, worked out here by
# hand. A screenshot of each, in the light and in the dark theme. In the light run the
# ChatGPT tile opens the browser (a recording xdg-open) with the prompt form-encoded in
# "q" and leaves the clipboard alone; the Claude tile copies the prompt as well and says
# "Prompt copied for Claude".
# Usage: x11_sendpage.sh LANTERNWISE SCREEN_GRAB [SCREENSHOT_DIR]
set -u
runner=$1
grab=$2
shots=${3:-}
. "$(dirname "$0")/x11_sendpage_common.sh"

# The six prompts, the value typed into one text field of each, the number of Tab presses
# from the page (whose shortcuts hold the focus) to that field, and the text each composes
# to with the other fields at their defaults. Tab passes the header's
# enabled buttons (previous, next, close) and then the fields in template order.
python3 - "$home" <<'PY'
import json, sys
home = sys.argv[1]
proofread = ("You are a meticulous editor. Review the text below for spelling, grammar, and punctuation errors. "
             "Fix all mistakes while preserving the original voice and meaning. Format your response as the "
             "corrected text only, without explanations.")
expansion = ("Expand the brief notes below into a well-structured, coherent piece of writing. Add relevant details, "
             "smooth transitions, and logical flow while staying true to the original ideas. Target approximately ")
summary = ("Distill the following text into a concise executive summary. Extract the main arguments, key findings, "
           "and actionable conclusions. Structure with a brief introduction, bullet points for critical insights, "
           "and a concluding recommendation.")
localize = ("Localize the following content for the target market. Go beyond literal translation: adapt cultural "
            "references, adjust examples for local relevance, and ensure the message resonates with the target "
            "audience. ")
composition = ("Generate a sophisticated image prompt with precise compositional control. Specify subject placement, "
               "depth layers, lighting setup, color theory application, and stylistic influences. Include technical "
               "parameters for advanced image generation models. ")
prompts = [
    {"id": "quick_proofread", "title": "Quick Proofread",
     "prompt": proofread + "\n\n[PASTE TEXT HERE]",
     "tabs": 3, "typed": "Their going too the store tomorow.",
     "composed": proofread + "\n\nTheir going too the store tomorow."},
    {"id": "structured_expansion", "title": "Structured Expansion",
     "prompt": expansion + "[Words|stepper(200,800,50)::400] words.\n\n"
               "Format: [Format|radio:paragraphs|bullet points|numbered list]\nNotes: [*PASTE NOTES HERE]",
     "tabs": 6, "typed": "cats, dogs & a parrot",
     "composed": expansion + "400 words.\n\nFormat: paragraphs\nNotes: cats, dogs & a parrot"},
    {"id": "executive_summary", "title": "Executive Summary",
     "prompt": summary + "\n\nTarget audience: [Audience|radio:executives|general public|technical team]\n"
               "Include: [Elements|multiselect:key metrics|recommendations|risks|timeline::#1,#2]\n"
               "Max words: [*Max words|slider(100,500,50)::250]\n\nHere is the text:\n[PASTE CONTENT HERE]",
     "tabs": 7, "typed": "Revenue grew 12% in Q3 #growth",
     "composed": summary + "\n\nTarget audience: executives\nInclude: key metrics, recommendations\n"
                 "Max words: 250\n\nHere is the text:\nRevenue grew 12% in Q3 #growth"},
    {"id": "localized_content", "title": "Localized Content",
     "prompt": localize + "[Maintain brand voice consistency.|switch::true] [Preserve formatting.|check]\n\n"
               "Content type: [>Type|cycler:marketing|technical|legal|casual]\n"
               "Market: [>Market|dropdown:Latin America|Spain|France|Germany|Brazil|Japan|China|Middle East]\n"
               "[PASTE CONTENT TO LOCALIZE]",
     "tabs": 8, "typed": "Summer sale: 20% off all shoes",
     "composed": localize + "Maintain brand voice consistency. \n\nContent type: marketing\nMarket: Latin America\n"
                 "Summer sale: 20% off all shoes"},
    {"id": "advanced_composition", "title": "Advanced Composition",
     "prompt": composition + "[Add motion blur.|switch] [Include negative prompt suggestions.|checkbox::true]\n\n"
               "Subject: [MAIN SUBJECT|textarea(1,1)]\n"
               "Style: [Style|radio:cinematic|editorial|fine art|commercial|conceptual]\n"
               "Lighting: [Lighting|radio:natural|studio three-point|dramatic chiaroscuro|neon|golden hour|rim lighting]\n"
               "Color mood: [Mood|multiselect:warm|cool|vibrant|muted|monochromatic|complementary::#1,#3]\n"
               "Depth of field: [DOF|radio:deep (all sharp)|shallow (blurred BG)|tilt-shift]\n"
               "Aspect ratio: [>Ratio|cycler:1:1|4:3|16:9|9:16|2:3]\n"
               "[?DESCRIBE YOUR COMPLETE VISION]",
     "tabs": 6, "typed": "a lighthouse at dusk, #moody & calm",
     # The optional last field stays empty: its line goes, with the line break before it.
     "composed": composition + " Include negative prompt suggestions.\n\nSubject: a lighthouse at dusk, #moody & calm\n"
                 "Style: cinematic\nLighting: natural\nColor mood: warm, vibrant\nDepth of field: deep (all sharp)\n"
                 "Aspect ratio: 1:1"},
    # The remaining control kinds, each composing its default (the slider's 42 on its step).
    {"id": "every_kind", "title": "Every Kind",
     "prompt": "Notes: [Notes]\nCount: [Count|number(0,10)::3] Steps: [Steps|stepper(0,10,2)::4]\n"
               "Accent: [Accent|color(hex)::#2196F3]\nDue: [Due|date::2024-03-01] At: [At|time::14:30]\n"
               "Level: [Level|slider(0,100,10)::42]",
     "tabs": 3, "typed": "hello world",
     "composed": "Notes: hello world\nCount: 3 Steps: 4\nAccent: #2196F3\nDue: 2024-03-01 At: 14:30\nLevel: 40"},
]
json.dump(prompts, open(home + "/prompts.json", "w"))
for p in prompts:
    open(home + "/expected-" + p["id"] + ".txt", "w").write(p["composed"])
    open(home + "/typing-" + p["id"] + ".txt", "w").write(f"{p['tabs']}\t{p['typed']}\n")
print(" ".join(p["id"] for p in prompts), file=open(home + "/ids.txt", "w"))
PY
read -r -a ids <"$home/ids.txt"

seed_prompts 6

set_prefs() { # set_prefs THEME: the theme and the two services of the bottom bar
  python3 - "$prefs" "$1" <<'PY'
import json, sys
path, theme = sys.argv[1:3]
data = json.load(open(path))
data["theme_mode"] = theme
data["ai_engines"] = ["ChatGPT", "Claude"]
json.dump(data, open(path, "w"))
PY
}

run_theme() { # run_theme light|dark
  local theme=$1
  set_prefs "$theme"
  start_app || return 1
  shot "home-$theme"
  # The run button of the first card opens the send page.
  click 388 255
  wait_log "Prompt shown: ${ids[0]}" || { fail "$theme: the first card did not open the send page"; return 1; }
  sleep 1
  local i id
  for i in "${!ids[@]}"; do
    id=${ids[$i]}
    if [ "$i" -gt 0 ]; then
      xdotool key --clearmodifiers alt+Right
      wait_log "Prompt shown: $id" || { fail "$theme: Alt+Right did not move to $id"; return 1; }
      sleep 1.2 # the 700 ms slide
    fi
    IFS=$'\t' read -r tabs text <"$home/typing-$id.txt"
    for _ in $(seq 1 "$tabs"); do xdotool key Tab; done
    # What the field holds from the earlier run is replaced.
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 12 "$text"
    xdotool key --clearmodifiers ctrl+shift+c
    wait_log "Toast: Copied to clipboard" $((i + 1)) || fail "$theme/$id: no \"Copied to clipboard\""
    sleep 0.4
    shot "$id-$theme"
    # Hidden, the window's application still serves the clipboard.
    xdotool key super+shift+p
    wait_window no || fail "$theme/$id: the hotkey did not hide the window"
    check_clipboard "$home/expected-$id.txt" "$theme/$id"
    xdotool key super+shift+p
    wait_window yes || { fail "$theme/$id: the hotkey did not show the window"; return 1; }
    sleep 1
  done
}

run_theme light
# 2. Delivery from the last prompt: ChatGPT in the browser, the clipboard untouched.
printf 'marker' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
marker_pid=$!
sleep 0.3
: >"$opened"
last=${ids[$((${#ids[@]} - 1))]} # the prompt the page shows now
bar=$((72 + 16 + 4))
tiles=$((8 + 72 + 19 + 3 * 72 + 8))
left=$(( (ww - tiles) / 2 ))
click $((left + 8 + 72 + 19 + 36)) $((wh - bar + 36))
for _ in $(seq 1 30); do [ -s "$opened" ] && break; sleep 0.1; done
expected_url() { python3 -c 'import sys, urllib.parse; print(sys.argv[1] + urllib.parse.quote_plus(open(sys.argv[2]).read()))' "$1" "$2"; }
[ "$(head -n1 "$opened")" = "$(expected_url 'https://chatgpt.com/?q=' "$home/expected-$last.txt")" ] ||
  fail "ChatGPT opened: $(cat "$opened")"
[ "$(clipboard)" = marker ] || fail "ChatGPT changed the clipboard to: $(clipboard)"
shot "$last-chatgpt"
# 3. Claude copies as well and says so.
: >"$opened"
click $((left + 8 + 72 + 19 + 72 + 36)) $((wh - bar + 36))
wait_log "Toast: Prompt copied for Claude" || fail "no \"Prompt copied for Claude\""
for _ in $(seq 1 30); do [ -s "$opened" ] && break; sleep 0.1; done
[ "$(head -n1 "$opened")" = "$(expected_url 'https://claude.ai/new?q=' "$home/expected-$last.txt")" ] ||
  fail "Claude opened: $(cat "$opened")"
shot "$last-claude"
check_clipboard "$home/expected-$last.txt" "Claude"
stop_app
run_theme dark
stop_app

finish_checks
