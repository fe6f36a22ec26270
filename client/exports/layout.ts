/**
 * The report and the imprint as a list of sections of simple items, for the writers that lay
 * text out themselves (Word, PDF). Texts here are plain: each writer escapes for its format.
 */
import {
  documentTitle,
  durationText,
  groupSubtitle,
  groupTitle,
  hoursAndMinutes,
  levelName,
  levelOf,
  longDate,
  slashDate,
  type DayGroup,
} from './dayGroups'
import { imprintTitle } from './imprintHtml'
import { reviewBlocks, type Run } from './reviewContent'
import type { ExportInput } from './types'

export type Item =
  | { kind: 'title'; text: string }
  | { kind: 'heading'; text: string }
  | { kind: 'subheading'; text: string }
  | { kind: 'meta'; text: string }
  | { kind: 'brand'; left: string; right?: string }
  | { kind: 'stamp'; text: string }
  | { kind: 'rule' }
  | { kind: 'text'; runs: Run[]; quote?: boolean; bullet?: boolean; level?: number }
  | { kind: 'record'; time: string; content: string; tags: string[]; minutes?: string }
  | { kind: 'image'; src: string; alt: string }
  | { kind: 'muted'; text: string }
  | { kind: 'footer'; left: string; right: string }
  | { kind: 'spacer'; size: number }
  | { kind: 'center'; text: string; size?: number }

export interface Section {
  items: Item[]
  /** A cover: its lines sit in the middle of the page. */
  cover?: boolean
}

export interface Layout {
  title: string
  kind: 'report' | 'imprint'
  sections: Section[]
}

function reviewItems(html: string, origin?: string): Item[] {
  return reviewBlocks(html, origin).map((block): Item => {
    if (block.kind === 'heading') return { kind: 'text', runs: block.runs, level: block.level }
    if (block.kind === 'image') return { kind: 'image', src: block.src, alt: block.alt }
    return { kind: 'text', runs: block.runs, quote: block.quote, bullet: block.bullet }
  })
}

function tagsOf(tags: string[] | undefined): string[] {
  return (tags ?? []).filter((t) => t.trim()).map((t) => `#${t}`)
}

export function reportLayout(input: ExportInput, groups: DayGroup[]): Layout {
  const only = groups.length === 1 ? groups[0] : null
  const header: Item[] = [{ kind: 'title', text: documentTitle(groups) }]
  if (only?.theme) header.push({ kind: 'meta', text: `${only.key} · 时间记录与复盘` })
  header.push(
    { kind: 'meta', text: `导出时间：${input.exportTime}` },
    { kind: 'meta', text: `时间范围：${input.dateRange}` },
    { kind: 'meta', text: `时间记录：${input.totalRecords} 条 | 复盘笔记：${input.totalReviews} 篇` },
    { kind: 'rule' },
  )
  const sections: Section[] = groups.map((group, index) => {
    const items: Item[] = index === 0 ? [...header] : []
    items.push({ kind: 'heading', text: groupTitle(group) })
    const subtitle = groupSubtitle(group)
    if (subtitle) items.push({ kind: 'muted', text: subtitle })
    if (group.pieces.length) {
      const { hours, minutes } = hoursAndMinutes(group.totalMinutes)
      items.push({ kind: 'subheading', text: '⏰ 时间记录' })
      items.push({ kind: 'meta', text: `当日总时长：${hours} 小时 ${minutes} 分钟` })
      for (const piece of group.pieces) {
        items.push({
          kind: 'record',
          time: `${piece.startText} - ${piece.endText} (${piece.minutes}分钟)`,
          content: piece.record.content,
          tags: tagsOf(piece.record.tags),
        })
      }
    }
    if (group.review) {
      items.push({ kind: 'subheading', text: '📝 复盘笔记' })
      items.push(...reviewItems(group.review.content, input.assetOrigin))
      items.push({ kind: 'meta', text: `字数：${group.review.wordCount} 字` })
    }
    return { items }
  })
  if (!sections.length) sections.push({ items: header })
  return { title: '时间记录与复盘报告', kind: 'report', sections }
}

export function imprintLayout(input: ExportInput, groups: DayGroup[]): Layout {
  const sections: Section[] = []
  if (groups.length > 1) {
    sections.push({
      cover: true,
      items: [
        { kind: 'center', text: 'VELMORIA · 栗舟印记', size: 10 },
        { kind: 'center', text: 'IMPRINT COLLECTION', size: 10 },
        { kind: 'spacer', size: 8 },
        { kind: 'center', text: '我的印记', size: 30 },
        { kind: 'center', text: input.dateRange, size: 13 },
        { kind: 'center', text: `${groups.length} 篇生命切片`, size: 13 },
        { kind: 'spacer', size: 14 },
        { kind: 'center', text: '记录不是为了证明做过什么，', size: 12 },
        { kind: 'center', text: '而是为了在未来仍能认出今天的自己。', size: 12 },
        { kind: 'spacer', size: 14 },
        { kind: 'center', text: `整理于 ${input.exportTime}`, size: 10 },
      ],
    })
  }
  groups.forEach((group, index) => {
    const level = levelOf(group)
    const review = group.review
    const items: Item[] = [
      { kind: 'brand', left: 'VELMORIA · 栗舟印记', right: `NO. ${String(index + 1).padStart(2, '0')}` },
      { kind: 'muted', text: longDate(group) },
      { kind: 'heading', text: imprintTitle(group) },
    ]
    if (level) items.push({ kind: 'stamp', text: levelName(level) })
    items.push({
      kind: 'meta',
      text: `${review?.wordCount ?? 0} 字 · ${level ? `${levelName(level)}印记` : '普通印记'}`,
    })
    items.push({ kind: 'rule' })
    const body = review ? reviewItems(review.content, input.assetOrigin) : []
    if (body.length) items.push(...body)
    else items.push({ kind: 'muted', text: '这一天尚未留下正文。' })
    if (group.pieces.length) {
      items.push({
        kind: 'subheading',
        text: `当天时间线 · ${group.pieces.length} 条 · ${durationText(group.totalMinutes)}`,
      })
      for (const piece of group.pieces) {
        items.push({
          kind: 'record',
          time: `${piece.startText} - ${piece.endText}`,
          content: piece.record.content,
          tags: tagsOf(piece.record.tags),
          minutes: `${piece.minutes} 分钟`,
        })
      }
    }
    items.push({ kind: 'footer', left: '记录今天，留给永远。', right: `栗舟印记 · ${slashDate(group)}` })
    sections.push({ items })
  })
  return { title: '栗舟印记', kind: 'imprint', sections }
}
