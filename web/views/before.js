// A period's figures beside those of the period of as many months just
// before it, as differences, from the whole log's months: its messages and
// the posters new to the board in it. The posters who wrote in a run of
// months are no sum of each month's, so they are not compared here.
import { monthLabel } from "./period.js";
import { usedMonths } from "../page/model.js";
import { formatNumber, t } from "../page/strings.js";

const total = (counts, first, last) => {
  let n = 0;
  for (let m = Math.max(first, 0); m <= last && m < counts.length; ++m) n += Number(counts[m]);
  return n;
};

/// The period before `period` ({ first, last } months) in the log of `whole`
/// (its model): null for no period, { none: true } where it would begin
/// before the log's first month, else { first, last, messages, newPosters },
/// each figure the period's less the one before.
export function beforePeriod(whole, period) {
  if (!period) return null;
  const span = usedMonths(whole.monthCounts);
  const length = period.last - period.first + 1;
  const first = period.first - length;
  const last = period.first - 1;
  if (!span || first < span.first) return { none: true, months: length };
  const less = (counts) => total(counts, period.first, period.last) - total(counts, first, last);
  return { first, last, months: length, messages: less(whole.monthCounts), newPosters: less(whole.newPosters) };
}

// A difference as +12, −3 or ±0.
function difference(n) {
  if (n === 0) return "±0";
  return n > 0 ? `+${formatNumber(n)}` : `\u2212${formatNumber(-n)}`;
}

/// Shows in `element` the period before `period` of the log of `whole`, or
/// hides it where no period is shown.
export function showBefore(element, whole, period) {
  const before = whole ? beforePeriod(whole, period) : null;
  element.hidden = before === null;
  if (!before) {
    element.textContent = "";
    return;
  }
  element.textContent = before.none ? t("glance.before-none", { count: before.months })
    : t("glance.before", { count: before.months, from: monthLabel(before.first), to: monthLabel(before.last),
      messages: difference(before.messages), fresh: difference(before.newPosters) });
}
