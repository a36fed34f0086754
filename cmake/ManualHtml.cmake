# The operator's manual as one HTML page that any browser of Windows 7 and later opens with its
# Cyrillic right: the Markdown rendered by cmark-gfm (tables are GitHub's extension), wrapped
# in a page that names its encoding. Run as a script:
#   cmake -DCMARK=cmark-gfm -DINPUT=docs/manual.md -DOUTPUT=manual.html -P ManualHtml.cmake
foreach(var CMARK INPUT OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ManualHtml.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND ${CMARK} --to html --extension table --validate-utf8 ${INPUT}
    OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CMARK} failed on ${INPUT} (${status})")
endif()

# The page's title is the manual's first heading.
file(STRINGS ${INPUT} headings REGEX "^# " ENCODING UTF-8)
list(GET headings 0 title)
string(REGEX REPLACE "^# +" "" title "${title}")

# The http-equiv form of the encoding is the one every Internet Explorer reads.
file(WRITE ${OUTPUT}.part "<!DOCTYPE html>
<html lang=\"ru\">
<head>
<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">
<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: \"Segoe UI\", Tahoma, \"DejaVu Sans\", sans-serif; font-size: 11pt;
       line-height: 1.45; max-width: 60em; margin: 1em auto; padding: 0 1em; color: #222; }
h1 { font-size: 1.6em; border-bottom: 1px solid #ccc; }
h2 { font-size: 1.25em; margin-top: 1.6em; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.5em; vertical-align: top; text-align: left; }
th { background: #eee; }
code { font-family: Consolas, \"Courier New\", \"DejaVu Sans Mono\", monospace; background: #f3f3f3; }
img { max-width: 100%; border: 1px solid #ccc; }
</style>
</head>
<body>
${body}</body>
</html>
")
file(RENAME ${OUTPUT}.part ${OUTPUT})
