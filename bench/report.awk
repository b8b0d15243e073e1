# The schedule report in plain awk, as a user would write it: the reference
# that bench/report.sh times the program against. Input lines end in CR LF.
BEGIN {
  split("January February March April May June July August September October November December", names, " ")
  rule = sprintf("%75s", ""); gsub(/ /, "-", rule)
  ORS = "\r\n"
  print rule
  print "       * * * * *  REEL Register SCHEDULE FOR " date "  * * * * *"
  print rule; print " "; print " "; print rule
  any = 0
}
{
  sub(/\r$/, "")
  mt = substr($0, 1, 2); dt = substr($0, 3, 2)
  ht = substr($0, 5, 2); mnt = substr($0, 7, 2); half = substr($0, 9, 2)
  lht = substr($0, 11, 1); lmt = substr($0, 12, 2)
  ch = substr($0, 14, 3); title = substr($0, 17)
  m = mt + 0; d = dt + 0; h = ht + 0; mi = mnt + 0; lh = lht + 0; lm = lmt + 0
  eh = h; em = mi + lm
  if (em >= 60) { em -= 60; eh++ }
  eh += lh
  if (h == 12 || eh < 12) eh_half = half; else eh_half = (half == "am") ? "pm" : "am"
  if (eh > 12) eh -= 12
  if (!any || m != lm_prev || d != ld_prev) {
    print "* * *  " ((m >= 1 && m <= 12) ? names[m] : "") " " dt
    print rule
    any = 1; lm_prev = m; ld_prev = d
  }
  print "Title -----> " title
  print "Length ----> " lht ":" lmt
  print "Channel ---> " ch
  printf "Showtime --> %s:%s%s to %d:%02d%s\r\n", ht, mnt, half, eh, em, eh_half
  print rule
}
