/**
 * The figures the analytics page derives from a summary: durations and
 * changes as written on the page, level-1 tag colours, the items of one level
 * of the tag tree with small shares folded, the findings and the headline.
 * No Vue here; texts come in through a translate function.
 */
import type { AnalyticsSummary, TagNode } from './types'

export const UNTAGGED = '未分类'
export const UNSPLIT = '未细分'
export const PALETTE = [
  '#5b5bd6',
  '#d06aa0',
  '#2bb3a3',
  '#e08a5c',
  '#d39a2c',
  '#9b6ad8',
  '#3fbf7f',
  '#4f8fd6',
  '#c96b6b',
  '#7a8a99',
]
export const FOLD_SHARE = 0.03

export type Translate = (key: string, values?: Record<string, unknown>) => string

/** 0h · 45m · 1.6h · 10h. */
export function formatDuration(minutes: number): string {
  if (!minutes) return '0h'
  const hours = minutes / 60
  if (hours >= 10) return `${Math.round(hours)}h`
  if (hours >= 1) return `${Math.round(hours * 10) / 10}h`
  return `${Math.round(minutes)}m`
}

export interface Change {
  percent: number | null
  text: string
  kind: 'up' | 'down' | 'flat'
}

export function changeOf(now: number, before: number | null | undefined): Change {
  if (before === null || before === undefined || !(before > 0))
    return { percent: null, text: '—', kind: 'flat' }
  const percent = Math.round(((now - before) / before) * 100)
  if (percent > 0) return { percent, text: `↑ ${percent}%`, kind: 'up' }
  if (percent < 0) return { percent, text: `↓ ${Math.abs(percent)}%`, kind: 'down' }
  return { percent, text: '0%', kind: 'flat' }
}

/** Level-1 names by minutes, largest first. */
export function primaryRanking(summary: AnalyticsSummary): [string, number][] {
  return Object.entries(summary.tree)
    .map(([name, node]) => [name, node.minutes] as [string, number])
    .sort((a, b) => b[1] - a[1])
}

export function primaryColor(
  name: string,
  ranking: [string, number][],
  userColors: Record<string, string>,
  faintInk: string,
): string {
  if (userColors[name]) return userColors[name]
  if (name === UNTAGGED) return faintInk
  const rank = ranking.findIndex(([n]) => n === name)
  return PALETTE[(rank >= 0 ? rank : name.length) % PALETTE.length]
}

/** Below level 1: the level-1 colour keeps 100 − round(i ÷ max(n, 2) × 62) percent over the surface. */
export function mixedShade(color: string, surface: string, index: number, count: number): string {
  const keep = 100 - Math.round((index / Math.max(count, 2)) * 62)
  return `color-mix(in srgb, ${color} ${keep}%, ${surface})`
}

export interface LevelItem {
  name: string
  minutes: number
  count: number
  share: number
  hasChildren: boolean
  folded?: LevelItem[]
}

/** The node at a drill path (the tree itself at the top), or null when the path is gone. */
export function nodeAt(tree: Record<string, TagNode>, path: string[]): TagNode | null {
  let node: TagNode | null = null
  let level = tree
  for (const name of path) {
    node = level[name] ?? null
    if (!node) return null
    level = node.children
  }
  return node
}

export function levelItems(tree: Record<string, TagNode>, path: string[], unfold: boolean): LevelItem[] {
  const node = nodeAt(tree, path)
  const children = path.length === 0 ? tree : (node?.children ?? {})
  const raw = Object.entries(children).map(([name, child]) => ({
    name,
    minutes: child.minutes,
    count: child.count,
    hasChildren: Object.keys(child.children).length > 0,
  }))
  if (node && node.direct > 0 && raw.length > 0) {
    raw.push({ name: UNSPLIT, minutes: node.direct, count: 0, hasChildren: false })
  }
  raw.sort((a, b) => b.minutes - a.minutes)
  const sum = raw.reduce((s, i) => s + i.minutes, 0)
  const items: LevelItem[] = raw.map((i) => ({ ...i, share: sum > 0 ? i.minutes / sum : 0 }))
  const small = items.filter((i) => i.share < FOLD_SHARE)
  if (unfold || small.length <= 1) return items
  const kept = items.filter((i) => i.share >= FOLD_SHARE)
  const minutes = small.reduce((s, i) => s + i.minutes, 0)
  kept.push({
    name: `其他 ${small.length} 项`,
    minutes,
    count: small.reduce((s, i) => s + i.count, 0),
    share: sum > 0 ? minutes / sum : 0,
    hasChildren: false,
    folded: small,
  })
  return kept
}

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`)
}

function hourSpan(hour: number): string {
  return `${hour}–${hour + 1}`
}

/** Plain-language findings (HTML with escaped names), in the page's order. */
export function findings(
  summary: AnalyticsSummary,
  compare: boolean,
  t: Translate,
  weekdayNames: string[],
): string[] {
  const out: string[] = []
  if (compare) {
    const names = new Set([...Object.keys(summary.tree), ...Object.keys(summary.comparePrimary)])
    let best: { name: string; diff: number } | null = null
    for (const name of names) {
      const diff = (summary.tree[name]?.minutes ?? 0) - (summary.comparePrimary[name] ?? 0)
      if (!best || Math.abs(diff) > Math.abs(best.diff)) best = { name, diff }
    }
    if (best && Math.abs(best.diff) >= 60) {
      out.push(
        t(best.diff > 0 ? 'analytics1014.fMore' : 'analytics1014.fLess', {
          tag: escapeHtml(best.name),
          h: formatDuration(Math.abs(best.diff)),
        }),
      )
    }
  }
  const hours = summary.hourTotals
  if (hours.some((m) => m > 0)) {
    const peak = hours.indexOf(Math.max(...hours))
    let quiet = 8
    for (let h = 8; h <= 22; h++) if (hours[h] < hours[quiet]) quiet = h
    out.push(t('analytics.findings.hours', { a: hourSpan(peak), b: hourSpan(quiet) }))
  }
  const present = summary.weekday.map((w, i) => ({
    i,
    avg: w.days > 0 ? w.minutes / w.days : 0,
    days: w.days,
  }))
  const occurring = present.filter((w) => w.days > 0)
  if (occurring.length >= 5) {
    const hi = occurring.reduce((a, b) => (b.avg > a.avg ? b : a))
    const lo = occurring.reduce((a, b) => (b.avg < a.avg ? b : a))
    out.push(
      t('analytics.findings.weekdays', {
        hi: weekdayNames[hi.i],
        lo: weekdayNames[lo.i],
        h: formatDuration(Math.round(lo.avg)),
      }),
    )
  }
  if (summary.totals.records > 0 && summary.linkRate < 0.4) {
    out.push(t('analytics.findings.links', { p: Math.round(summary.linkRate * 100) }))
  }
  return out
}

export function headline(summary: AnalyticsSummary, compare: boolean, t: Translate): string {
  const ranking = primaryRanking(summary)
  const top = ranking[0]
  const values = {
    h: formatDuration(summary.totals.minutes),
    tag: top ? top[0] : '—',
    th: formatDuration(top ? top[1] : 0),
  }
  const before = summary.compareTotals?.minutes ?? 0
  if (!compare || !(before > 0)) return t('analytics.headlinePlain', values)
  const percent = Math.round(((summary.totals.minutes - before) / before) * 100)
  const p = `${t(percent >= 0 ? 'analytics.more' : 'analytics.less')} ${Math.abs(percent)}%`
  return t('analytics.headline', { ...values, p })
}
