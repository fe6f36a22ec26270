/**
 * The exporter: an export input to a finished file in one of the formats. Heavy writers (Word,
 * PDF, ZIP) live here, so callers load this module only when the person exports.
 */
import JSZip from 'jszip'
import { todayInZone } from '@/core/time/timeZone'
import { buildDayGroups, type DayGroup } from './dayGroups'
import { layoutToDocx } from './docxWriter'
import { loadExportFont } from './fontSource'
import { layoutImages, loadImage, type ImageLoader } from './images'
import { imprintDocument } from './imprintHtml'
import { toJson } from './json'
import { imprintLayout, reportLayout, type Layout } from './layout'
import { toMarkdown } from './markdown'
import { layoutToPdf } from './pdfWriter'
import { reportDocument } from './reportHtml'
import {
  ExportCancelled,
  ExportError,
  type ExportFile,
  type ExportFormat,
  type ExportInput,
  type ExportOptions,
  type ZipFormat,
} from './types'

export const MEDIA_TYPES = {
  markdown: 'text/markdown;charset=utf-8',
  word: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  pdf: 'application/pdf',
  json: 'application/json',
  html: 'text/html;charset=utf-8',
  zip: 'application/zip',
} as const

const EXTENSIONS: Record<ZipFormat, string> = { markdown: 'md', word: 'docx', html: 'html' }

export interface RunOptions extends ExportOptions {
  /** The format of the files inside a ZIP. */
  zipFormat?: ZipFormat
  /** The PDF font; by default the one the build ships. */
  loadFont?: () => Promise<Uint8Array>
  /** How the pictures of reviews are read for Word and PDF. */
  loadImage?: ImageLoader
}

function isImprint(input: ExportInput): boolean {
  return input.documentKind === 'imprint'
}

function docName(input: ExportInput): string {
  return isImprint(input) ? '印记' : '时间记录与复盘'
}

const NAME_LIMIT = 180
// eslint-disable-next-line no-control-regex
const RESERVED = /[<>:"/\\|?*\u0000-\u001f]/g

/** At most `limit` code units of `text`, never half of a character that takes two. */
function cut(text: string, limit: number): string {
  let out = ''
  for (const ch of text) {
    if (out.length + ch.length > limit) break
    out += ch
  }
  return out
}

/**
 * A name safe on every file system: reserved characters and control characters as "_", at most
 * 180 characters; a long name loses the end of its stem, never its extension.
 */
export function safeFileName(name: string): string {
  const safe = name.replace(RESERVED, '_')
  if (safe.length <= NAME_LIMIT) return safe
  const dot = safe.lastIndexOf('.')
  const extension = dot > 0 && safe.length - dot <= 16 ? safe.slice(dot) : ''
  return cut(safe.slice(0, safe.length - extension.length), NAME_LIMIT - extension.length) + extension
}

export function defaultFileName(input: ExportInput, format: ExportFormat): string {
  const range = input.dateRange
  switch (format) {
    case 'markdown':
      return `时间记录与复盘-${range}.md`
    case 'word':
      return `${docName(input)}-${range}.docx`
    case 'pdf':
      return `${docName(input)}-${range}.pdf`
    case 'json':
      return `时间记录与复盘-${range}.json`
    case 'html':
      return `时间记录与复盘-${range}.html`
    case 'zip': {
      const [y, m, d] = todayInZone(input.timeZone).split('-').map(Number)
      return `${range}批量导出-${y}_${m}_${d}.zip`
    }
  }
}

/** The name of one day's file inside a ZIP; a long theme is shortened, never the day. */
export function dayFileName(input: ExportInput, group: DayGroup, format: ZipFormat): string {
  const key = group.key.replace(/\//g, '_')
  if (!group.theme) return safeFileName(`${key}-${docName(input)}.${EXTENSIONS[format]}`)
  const tail = `-${key}.${EXTENSIONS[format]}`
  return cut(group.theme.theme.replace(RESERVED, '_'), NAME_LIMIT - tail.length) + tail
}

function layoutOf(input: ExportInput, groups: DayGroup[]): Layout {
  return isImprint(input) ? imprintLayout(input, groups) : reportLayout(input, groups)
}

function htmlOf(input: ExportInput, groups: DayGroup[]): string {
  return isImprint(input) ? imprintDocument(input, groups) : reportDocument(input, groups)
}

function checkCancel(signal?: AbortSignal): void {
  if (signal?.aborted) throw new ExportCancelled()
}

async function zipOf(
  input: ExportInput,
  groups: DayGroup[],
  format: ZipFormat,
  options: RunOptions,
): Promise<Blob> {
  if (!EXTENSIONS[format]) throw new ExportError(`不支持的批量导出格式: ${format}`)
  const zip = new JSZip()
  const used = new Set<string>()
  for (const [index, group] of groups.entries()) {
    checkCancel(options.signal)
    const one = [group]
    let name = dayFileName(input, group, format)
    // Two days cannot share a name (a theme written like another day's key).
    for (let n = 2; used.has(name); n += 1) name = name.replace(/(\.[a-z]+)$/, `-${n}$1`)
    used.add(name)
    if (format === 'markdown') zip.file(name, toMarkdown(input, one))
    else if (format === 'html') zip.file(name, htmlOf(input, one))
    else {
      const layout = layoutOf(input, one)
      zip.file(
        name,
        await layoutToDocx(
          layout,
          await layoutImages(layout, options.loadImage ?? loadImage, options.signal),
        ),
      )
    }
    if (index % 25 === 24) {
      options.onProgress?.({ fraction: (0.7 * index) / groups.length })
      await new Promise((resolve) => setTimeout(resolve, 0))
    }
  }
  checkCancel(options.signal)
  const blob = await zip.generateAsync(
    { type: 'blob', compression: 'DEFLATE', mimeType: MEDIA_TYPES.zip },
    (meta) => options.onProgress?.({ fraction: 0.7 + 0.3 * (meta.percent / 100) }),
  )
  checkCancel(options.signal)
  return blob
}

/** Failures inside a writer are named by the format; a cancel stays a cancel. */
function named(format: ExportFormat, error: unknown): Error {
  if (error instanceof ExportCancelled) return error
  if (format === 'pdf') return new ExportError('PDF导出失败，请重试', { cause: error })
  if (format === 'word') return new ExportError('Word导出失败，请重试', { cause: error })
  if (error instanceof ExportError) return error
  return new ExportError('导出失败，请重试', { cause: error })
}

export async function runExport(
  input: ExportInput,
  format: ExportFormat,
  options: RunOptions = {},
): Promise<ExportFile> {
  const fileName = safeFileName(options.fileName || defaultFileName(input, format)) || '栗舟导出'
  try {
    checkCancel(options.signal)
    const groups = buildDayGroups(input)
    let blob: Blob
    switch (format) {
      case 'markdown':
        blob = new Blob([toMarkdown(input, groups)], { type: MEDIA_TYPES.markdown })
        break
      case 'json':
        blob = new Blob([toJson(input)], { type: MEDIA_TYPES.json })
        break
      case 'html':
        blob = new Blob([htmlOf(input, groups)], { type: MEDIA_TYPES.html })
        break
      case 'word': {
        const layout = layoutOf(input, groups)
        const images = await layoutImages(layout, options.loadImage ?? loadImage, options.signal)
        checkCancel(options.signal)
        blob = await layoutToDocx(layout, images)
        break
      }
      case 'pdf': {
        const layout = layoutOf(input, groups)
        const [font, images] = await Promise.all([
          (options.loadFont ?? loadExportFont)(),
          layoutImages(layout, options.loadImage ?? loadImage, options.signal),
        ])
        checkCancel(options.signal)
        blob = await layoutToPdf(layout, font, {
          images,
          signal: options.signal,
          onProgress: (fraction) => options.onProgress?.({ fraction }),
        })
        break
      }
      case 'zip':
        blob = await zipOf(input, groups, options.zipFormat ?? 'markdown', options)
        break
    }
    checkCancel(options.signal)
    options.onProgress?.({ fraction: 1 })
    return { blob, fileName }
  } catch (error) {
    throw named(format, error)
  }
}

/** The complete HTML of an export for a print window. */
export function printableHtml(input: ExportInput): string {
  return htmlOf(input, buildDayGroups(input))
}
