#!/usr/bin/env bash
# Starts a CUPS server of its own in a private folder (configuration, spool, socket) with two
# queues whose backend keeps each job as a file: "vimbra600" (A4, 600 dpi, the default
# destination) and "vimbra300" (A4, 300 dpi). Never touches the machine's own server or
# printers. Then runs the command given with CUPS_SERVER pointing at the server,
# VIMBRA_PRINT_JOBS at the folder the jobs land in and VIMBRA_CUPSD_PID naming the server, and
# stops the server.
#   cupsd.sh <command> [args...]
# Exits 77 (skipped) where no server can be started here.
set -uo pipefail

skip() { echo "SKIPPED: $*" >&2; exit 77; }

CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
LPADMIN=$(command -v lpadmin || echo /usr/sbin/lpadmin)
[ -x "$CUPSD" ] || skip "no cupsd (Debian package cups-daemon)"
[ -x "$LPADMIN" ] || skip "no lpadmin (Debian package cups-client)"
[ "$(id -u)" -eq 0 ] || skip "the private CUPS server runs its backend as another user: needs root"

D=$(mktemp -d /tmp/vimbra-cups-XXXXXX)
chmod 755 "$D"
pid=""
cleanup() {
  # (A test may have left it stopped.)
  [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$D"
}
trap cleanup EXIT

mkdir -p "$D/conf/ppd" "$D/spool/tmp" "$D/cache" "$D/state" "$D/log" "$D/jobs" \
         "$D/bin/backend" "$D/bin/filter"
chmod 1777 "$D/jobs"
chgrp lp "$D/spool" "$D/spool/tmp" "$D/cache" "$D/state" 2>/dev/null
chmod 0770 "$D/spool" "$D/cache" "$D/state"
chmod 1770 "$D/spool/tmp"
# The server's programs: the system's filters, and one backend of our own.
for f in /usr/lib/cups/filter/*; do [ -e "$f" ] && ln -s "$f" "$D/bin/filter/"; done
[ -d /usr/lib/cups/daemon ] && ln -s /usr/lib/cups/daemon "$D/bin/daemon"
cat > "$D/bin/backend/keepjob" <<'SH'
#!/bin/sh
# keepjob:<folder> keeps each job's document as <folder>/job-<id>.pdf, with its title beside.
if [ $# -eq 0 ]; then
  echo 'direct keepjob "Unknown" "Keeps each job as a file"'
  exit 0
fi
dir="${DEVICE_URI#keepjob:}"
out="$dir/job-$1"
if [ -n "${6:-}" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi
printf '%s\n' "$3" > "$out.title"
printf '%s\n' "$4" > "$out.copies"
mv "$out.part" "$out.pdf"
SH
chmod 0755 "$D/bin/backend/keepjob"

cat > "$D/conf/cupsd.conf" <<CONF
Listen $D/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$D/conf/cups-files.conf" <<CONF
ServerRoot $D/conf
RequestRoot $D/spool
TempDir $D/spool/tmp
CacheDir $D/cache
StateDir $D/state
ServerBin $D/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
ErrorLog $D/log/error_log
AccessLog $D/log/access_log
PageLog $D/log/page_log
Printcap $D/printcap
Sandboxing Relaxed
CONF

# A PDF printer: documents pass to the backend as they are.
ppd() { # <dpi>
  cat <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VIMBRA$1.PPD"
*Manufacturer: "Vimbra"
*Product: "(Vimbra test printer)"
*ModelName: "Vimbra test printer $1 dpi"
*ShortNickName: "Vimbra test $1 dpi"
*NickName: "Vimbra test printer $1 dpi"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: $1dpi
*Resolution $1dpi/$1 dpi: "<</HWResolution[$1 $1]>>setpagedevice"
*CloseUI: *Resolution
PPD
}
ppd 600 > "$D/vimbra600.ppd"
ppd 300 > "$D/vimbra300.ppd"

"$CUPSD" -f -c "$D/conf/cupsd.conf" -s "$D/conf/cups-files.conf" > "$D/log/cupsd.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -S "$D/cups.sock" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -S "$D/cups.sock" ]; then
  cat "$D/log/cupsd.out" "$D/log/error_log" 2>/dev/null >&2
  skip "the private CUPS server did not start"
fi
export CUPS_SERVER="$D/cups.sock"
for dpi in 600 300; do
  # (lpadmin warns that drivers are deprecated: a PPD is still how a queue gets its page.)
  "$LPADMIN" -p "vimbra$dpi" -E -v "keepjob:$D/jobs" -P "$D/vimbra$dpi.ppd" 2> "$D/log/lpadmin" \
    || { cat "$D/log/lpadmin" "$D/log/error_log" >&2; skip "the private CUPS server refused a queue"; }
done
"$LPADMIN" -d vimbra600 || skip "the private CUPS server refused the default destination"

export VIMBRA_PRINT_JOBS="$D/jobs"
# The server itself, for a test that stops it as a server that has hung would be.
export VIMBRA_CUPSD_PID=$pid
"$@"
rc=$?
[ $rc -ne 0 ] && [ -s "$D/log/error_log" ] && { echo "--- cupsd error_log:" >&2; cat "$D/log/error_log" >&2; }
exit $rc
