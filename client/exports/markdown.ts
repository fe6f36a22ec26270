/** The Markdown form of an export (both layouts). */
import {
  buildDayGroups,
  documentTitle,
  groupSubtitle,
  groupTitle,
  hoursAndMinutes,
  type DayGroup,
} from './dayGroups'
import { escapeMarkdown, reviewToMarkdown } from './reviewContent'
import type { ExportInput } from './types'

function tagList(tags: string[]): string {
  return tags
    .filter((tag) => tag.trim())
    .map((tag) => {
      // A tag holding backticks is fenced with a longer run of them than any inside it.
      const longest = Math.max(0, ...(tag.match(/`+/g) ?? []).map((run) => run.length))
      const fence = '`'.repeat(longest + 1)
      const pad = longest ? ' ' : ''
      return fence + pad + tag.replace(/\n/g, ' ') + pad + fence
    })
    .join(', ')
}

function oneLine(text: string): string {
  return (
    escapeMarkdown(text.replace(/\s*\n\s*/g, ' ').trim())
      // At the start of a line these would open a list or underline the line above as a heading.
      .replace(/^([-+=])/, '\\$1')
      .replace(/^(\d+)([.)])/, '$1\\$2')
  )
}

export function groupMarkdown(group: DayGroup, origin?: string): string[] {
  const lines: string[] = [`## ${oneLine(groupTitle(group))}`, '']
  const subtitle = groupSubtitle(group)
  if (subtitle) lines.push(`*${oneLine(subtitle)}*`, '')
  if (group.pieces.length) {
    const { hours, minutes } = hoursAndMinutes(group.totalMinutes)
    lines.push('### ⏰ 时间记录', '', `**当日总时长**: ${hours}小时${minutes}分钟`, '')
    for (const piece of group.pieces) {
      lines.push(`- **${piece.startText} - ${piece.endText}** (${piece.minutes}分钟)`)
      if (piece.record.content.trim()) lines.push(`  ${oneLine(piece.record.content)}`)
      const tags = tagList(piece.record.tags ?? [])
      if (tags) lines.push(`  标签: ${tags}`)
    }
    lines.push('')
  }
  if (group.review) {
    lines.push('### 📝 复盘笔记', '', reviewToMarkdown(group.review.content, origin), '')
    lines.push(`**字数**: ${group.review.wordCount} 字`, '')
  }
  lines.push('---', '')
  return lines
}

export function markdownHeader(input: ExportInput, groups: DayGroup[]): string[] {
  return [
    `# ${oneLine(documentTitle(groups))}`,
    '',
    `**导出时间**: ${oneLine(input.exportTime)}`,
    `**时间范围**: ${oneLine(input.dateRange)}`,
    `**时间记录**: ${input.totalRecords} 条`,
    `**复盘笔记**: ${input.totalReviews} 篇`,
    '',
    '---',
    '',
  ]
}

export function toMarkdown(input: ExportInput, groups = buildDayGroups(input)): string {
  const lines = markdownHeader(input, groups)
  for (const group of groups) lines.push(...groupMarkdown(group, input.assetOrigin))
  return lines.join('\n')
}
