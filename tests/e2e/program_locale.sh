# Sourced by the end-to-end scripts: the program runs in its users' locale,
# cs_CZ.UTF-8 (a decimal comma) unless KVARLET_TEST_LANG names another,
# loaded from LOCPATH where the system has not installed it (the tests'
# make_locales fixture; by hand: tests/support/make_locales.sh DIR cs_CZ.UTF-8).
# LANG names it as a user's session would; LC_ALL=C over it keeps every
# tool the script reads in C. Start the program with `env -u LC_ALL`.
program_lang=${KVARLET_TEST_LANG:-cs_CZ.UTF-8}
if [ -n "$(LC_ALL=$program_lang locale charmap 2>&1 >/dev/null)" ]; then
    echo "FAILED: the locale $program_lang does not load (LOCPATH=${LOCPATH:-unset})" >&2
    exit 1
fi
unset LC_CTYPE LC_NUMERIC LC_COLLATE LC_MESSAGES LC_MONETARY LC_TIME
LANG=$program_lang
LC_ALL=C
export LANG LC_ALL
