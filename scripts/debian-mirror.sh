# Sourced by the scripts that make a Debian system with debootstrap:
# debian_mirror prints the mirror to take it from.
# The first Debian mirror among this machine's apt sources, in apt's order
# (sources.list, then sources.list.d/ by name; one-line and deb822 files):
# the URI of the first "deb" source whose suite is a Debian release, the
# security archive aside. Third-party sources name suites of their own.
debian_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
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
    done | awk '{ release = $2; sub(/[-\/].*/, "", release) }
        release ~ /^(buster|bullseye|bookworm|trixie|forky|duke|sid|oldoldstable|oldstable|stable|testing|unstable)$/ \
            && $2 !~ /security/ { print $1; exit }'
}
