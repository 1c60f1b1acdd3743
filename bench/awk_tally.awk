# The script an operator would write instead: posts and replies per poster, and
# messages per hour, from the same three-line header blocks bdtally reads.
#   LC_ALL=C awk -f bench/awk_tally.awk big.LOG
state == 0 {
  if (substr($0, 1, 10) == "Message  #") { line1 = $0; state = 1 }
  next
}
state == 1 {
  if (substr($0, 1, 5) == "Time:") { line2 = $0; state = 2 } else state = 0
  next
}
state == 2 {
  state = 0
  if (substr($0, 1, 5) != "Subj:") next
  id = substr(line1, 25)
  sub(/ .*/, "", id)
  id = substr(id, 1, 30)
  posts[id]++
  if (substr($0, 7, 3) == "Re:") replies[id]++
  hours[substr(line2, 16, 2) + 0]++
}
END {
  for (id in posts) print id, posts[id], replies[id] + 0
  for (h in hours) print "hour", h, hours[h]
}
