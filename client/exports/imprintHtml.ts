/** The imprint layout as HTML: a cover and one styled page a day. */
import {
  buildDayGroups,
  durationText,
  escapeHtml,
  LEVEL_CLASSES,
  levelName,
  levelOf,
  longDate,
  slashDate,
  type DayGroup,
} from './dayGroups'
import { instantToWallClock } from '@/core/time/timeZone'
import { cleanReviewHtml } from './reviewContent'
import type { ExportInput } from './types'

export const IMPRINT_STYLE = `
@page { size: A4 portrait; margin: 18mm 20mm; }
body { margin: 0; background: #fff; }
.qz-imprint-root { font-family: "Noto Serif CJK SC", "Songti SC", "SimSun", serif; font-size: 16px; line-height: 1.8;
  color: #3d3731; background: #fff; }
.qz-imprint-cover, .qz-imprint-entry { min-height: 920px; padding: 48px 44px; box-sizing: border-box; position: relative; }
.qz-imprint-cover { display: flex; flex-direction: column; justify-content: center; text-align: center; background: #faf7f2; }
.qz-imprint-brand { letter-spacing: 0.25em; color: #9a7b4f; font-size: 12px; }
.qz-imprint-cover h1 { font-size: 40px; margin: 24px 0 8px; color: #2f2a25; }
.qz-imprint-quote { margin: 40px auto; color: #6f655b; font-style: italic; }
.qz-imprint-entry + .qz-imprint-entry { page-break-before: always; break-before: page; }
.qz-imprint-masthead { display: flex; justify-content: space-between; color: #9a7b4f; font-size: 12px; letter-spacing: 0.15em; }
.qz-imprint-date { color: #8a8076; margin-top: 18px; }
.qz-imprint-title { font-size: 28px; margin: 6px 0; color: #2f2a25; }
.qz-imprint-stamp { position: absolute; right: 48px; top: 88px; border: 3px solid #9b3b2a; color: #9b3b2a;
  padding: 4px 12px; font-size: 20px; transform: rotate(-5deg); border-radius: 6px; letter-spacing: 0.2em; }
.qz-imprint-meta { color: #8a8076; font-size: 13px; }
.qz-imprint-rule { border: 0; border-top: 1px solid #e2dbd1; margin: 18px 0; }
.qz-imprint-body img { max-width: 100%; height: auto; }
.qz-imprint-empty { color: #a39a90; font-style: italic; }
.qz-imprint-timeline { margin-top: 28px; border-top: 1px dashed #d8cfc3; padding-top: 12px; }
.qz-imprint-timeline h3 { font-size: 15px; color: #9a7b4f; margin: 0 0 8px; }
.qz-imprint-row { display: flex; gap: 12px; font-size: 14px; padding: 4px 0; border-bottom: 1px solid #f0ebe4; }
.qz-imprint-row .qz-imprint-time { color: #9a7b4f; min-width: 104px; }
.qz-imprint-row .qz-imprint-tags { color: #8a8076; }
.qz-imprint-footer { margin-top: 36px; display: flex; justify-content: space-between; color: #a39a90; font-size: 12px; }
`

export function imprintTitle(group: DayGroup): string {
  return group.theme ? group.theme.theme : `${slashDate(group)} 的印记`
}

function entry(group: DayGroup, index: number, input: ExportInput): string {
  const origin = input.assetOrigin
  const level = levelOf(group)
  const review = group.review
  const body = review ? cleanReviewHtml(review.content, origin) : ''
  const words = review?.wordCount ?? 0
  const parts = [
    `<article class="qz-imprint-entry qz-imprint-${LEVEL_CLASSES[level] ?? 'normal'}" data-level="${level}">`,
    `<div class="qz-imprint-masthead"><span>VELMORIA · 栗舟印记</span><span>NO. ${String(index + 1).padStart(2, '0')}</span></div>`,
    `<div class="qz-imprint-date">${escapeHtml(longDate(group))}</div>`,
    `<h2 class="qz-imprint-title">${escapeHtml(imprintTitle(group))}</h2>`,
    level ? `<div class="qz-imprint-stamp">${levelName(level)}</div>` : '',
    `<div class="qz-imprint-meta">${words} 字 · ${level ? `${levelName(level)}印记` : '普通印记'}` +
      (review?.updatedAt
        ? ` · ${escapeHtml(instantToWallClock(review.updatedAt, input.timeZone).replace('T', ' '))}`
        : '') +
      '</div>',
    '<hr class="qz-imprint-rule">',
    body
      ? `<div class="qz-imprint-body">${body}</div>`
      : '<p class="qz-imprint-empty">这一天尚未留下正文。</p>',
  ]
  if (group.pieces.length) {
    parts.push(
      `<section class="qz-imprint-timeline"><h3>当天时间线 · ${group.pieces.length} 条 · ${durationText(group.totalMinutes)}</h3>`,
    )
    for (const piece of group.pieces) {
      const tags = (piece.record.tags ?? []).filter((t) => t.trim())
      parts.push(
        `<div class="qz-imprint-row"><span class="qz-imprint-time">${piece.startText} - ${piece.endText}</span>` +
          `<span class="qz-imprint-content">${escapeHtml(piece.record.content)}</span>` +
          (tags.length
            ? `<span class="qz-imprint-tags">${tags.map((t) => `#${escapeHtml(t)}`).join(' ')}</span>`
            : '') +
          `<span class="qz-imprint-minutes">${piece.minutes} 分钟</span></div>`,
      )
    }
    parts.push('</section>')
  }
  parts.push(
    `<div class="qz-imprint-footer"><span>记录今天，留给永远。</span><span>栗舟印记 · ${slashDate(group)}</span></div></article>`,
  )
  return parts.join('')
}

function cover(input: ExportInput, count: number): string {
  return (
    '<section class="qz-imprint-cover"><div class="qz-imprint-brand">VELMORIA · 栗舟印记</div>' +
    '<div class="qz-imprint-brand">IMPRINT COLLECTION</div><h1>我的印记</h1>' +
    `<div>${escapeHtml(input.dateRange)}</div><div>${count} 篇生命切片</div>` +
    '<p class="qz-imprint-quote">记录不是为了证明做过什么，<br>而是为了在未来仍能认出今天的自己。</p>' +
    `<div class="qz-imprint-meta">整理于 ${escapeHtml(input.exportTime)}</div></section>`
  )
}

export function imprintBody(input: ExportInput, groups = buildDayGroups(input)): string {
  return (
    '<div class="qz-imprint-root">' +
    (groups.length > 1 ? cover(input, groups.length) : '') +
    groups.map((g, i) => entry(g, i, input)).join('') +
    '</div>'
  )
}

export function imprintDocument(input: ExportInput, groups = buildDayGroups(input)): string {
  return (
    '<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">' +
    `<title>栗舟印记</title><style>${IMPRINT_STYLE}</style></head><body>` +
    imprintBody(input, groups) +
    '</body></html>'
  )
}
