# Sourced by the scripts that make a Debian system with debootstrap:
# debian_mirror prints the mirror to take it from, debian_sources_list the
# apt sources to give the new system.
# This machine's "deb" sources as URI SUITE lines, in apt's order
# (sources.list, then sources.list.d/ by name; one-line and deb822 files).
# APT_DIR names another folder than /etc/apt (the tests' samples).
machine_deb_sources() {
    local f apt=${APT_DIR:-/etc/apt}
    for f in "$apt/sources.list" "$apt"/sources.list.d/*; do
        [ -r "$f" ] || continue
        case $f in
            */sources.list | *.list)
                # deb [OPTION...] URI SUITE COMPONENT...
                sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" { print $2, $3 }' ;;
            *.sources)
                # Stanzas of Types, URIs and Suites (each may list several,
                # and go on over indented lines), parted by blank lines.
                awk '
                    function flush(   u, s, i, j, nu, ns) {
                        if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled !~ /^(no|false)/) {
                            nu = split(uris, u); ns = split(suites, s)
                            for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]
                        }
                        types = uris = suites = field = ""; enabled = "yes"
                    }
                    /^#/ { next }
                    /^[ \t]*$/ { flush(); next }
                    /^[ \t]/ { if (field == "uris") uris = uris " " $0; else if (field == "suites") suites = suites " " $0; next }
                    {
                        field = tolower($0); sub(/:.*/, "", field)
                        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                        if (field == "types") types = value
                        else if (field == "uris") uris = value
                        else if (field == "suites") suites = value
                        else if (field == "enabled") enabled = tolower(value)
                    }
                    END { flush() }' "$f" ;;
        esac
    done
}

# A Debian release's suites (third-party sources name suites of their
# own); the security archive's are -security, /updates before Debian 11.
debian_release='(buster|bullseye|bookworm|trixie|forky|duke|sid|oldoldstable|oldstable|stable|testing|unstable)'

# The first Debian mirror among them: the URI of the first source whose
# suite is a Debian release's, the security archive aside.
debian_mirror() {
    machine_deb_sources | awk -v re="^$debian_release(-updates|-backports|-proposed-updates)?\$" \
        '$2 ~ re { print $1; exit }'
}

# The first Debian security archive among them.
debian_security_mirror() {
    machine_deb_sources | awk -v re="^$debian_release(-security|/updates)\$" '$2 ~ re { print $1; exit }'
}

# debian_sources_list RELEASE MIRROR: the sources.list Debian's installer
# writes, which a newcomer's system has and debootstrap leaves out: the
# release, its -updates and its -security suites (the security archive
# from DEBIAN_SECURITY_MIRROR or this machine's sources; left out, with a
# word on stderr, if it has none).
debian_sources_list() {
    local release=$1 mirror=$2 security=${DEBIAN_SECURITY_MIRROR:-$(debian_security_mirror)}
    echo "deb $mirror $release main"
    echo "deb $mirror $release-updates main"
    if [ -n "$security" ]; then
        echo "deb $security $release-security main"
    else
        echo "debian_sources_list: no security archive in this machine's apt sources; set DEBIAN_SECURITY_MIRROR" >&2
    fi
}
