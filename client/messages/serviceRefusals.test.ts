// @vitest-environment node
import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { describe, expect, it } from 'vitest'
import type { MessageTree } from './types'
import zhCN from './zh-CN/serviceRefusals'
import zhTW from './zh-TW/serviceRefusals'
import en from './en/serviceRefusals'
import ja from './ja/serviceRefusals'
import es from './es/serviceRefusals'
import ko from './ko/serviceRefusals'

// The service's refusals, read from its sources: every code it can send must have a text in every
// catalogue, or a page in that language shows the service's Chinese. The service refuses through
// `refuse(status, message, code)`, `refusalEnvelope(status, message, code)` and, for the
// transport's own failures, `return {"message", "CODE"};` tables.

const serverRoot = join(__dirname, '..', '..', 'server', 'src')

interface Refusal {
  code: string
  /** The message's wording, with {} for each part the service fills in ("第 {} 条记录"). */
  shape: string
  where: string
}

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name)
    if (statSync(path).isDirectory()) return sourceFiles(path)
    return /\.(cpp|h)$/.test(name) ? [path] : []
  })
}

/** The source without comments, string literals kept whole. */
function withoutComments(source: string): string {
  return source.replace(/"(?:\\.|[^"\\])*"|\/\/[^\n]*|\/\*[\s\S]*?\*\//g, (part) =>
    part.startsWith('"') ? part : ' ',
  )
}

/** The top-level arguments of a call whose "(" ends just before `from`; or its `+` terms. */
function callArguments(source: string, from: number, separator = ','): string[] {
  const args: string[] = []
  let depth = 0
  let current = ''
  for (let i = from; i < source.length; i++) {
    const c = source[i]
    if (c === '"' || c === "'") {
      let end = i + 1
      while (end < source.length && source[end] !== c) end += source[end] === '\\' ? 2 : 1
      current += source.slice(i, end + 1)
      i = end
      continue
    }
    if ('([{'.includes(c)) depth++
    if (')]}'.includes(c)) {
      if (depth === 0) break
      depth--
    }
    if (c === separator && depth === 0) {
      args.push(current.trim())
      current = ''
    } else current += c
  }
  args.push(current.trim())
  return args
}

/** A literal's text, or the text a constant of the same file is set to (`kLocked = "…";`). */
function constantText(argument: string, source: string): string | undefined {
  const direct = /^"((?:\\.|[^"\\])*)"$/.exec(argument)
  if (direct) return JSON.parse(`"${direct[1]}"`) as string
  if (!/^k[A-Z]\w*$/.test(argument)) return undefined
  const constant = new RegExp(`\\b${argument}\\s*=\\s*("(?:\\\\.|[^"\\\\])*")\\s*;`).exec(source)
  return constant ? (JSON.parse(constant[1]) as string) : undefined
}

/** The wording of a message argument: its literals, a constant of the same file, {} for the rest. */
function shapeOf(argument: string, source: string): string {
  const pieces = callArguments(`${argument})`, 0, '+')
  return pieces
    .map((piece) => constantText(/^std::string\((.*)\)$/.exec(piece)?.[1] ?? piece, source) ?? '{}')
    .join('')
    .replace(/(\{\})+/g, '{}')
}

/** Whether a catalogue text reads as the service's wording, its values standing for any part. */
function wordedAs(text: string, shape: string): boolean {
  const escaped = text.replace(/[.*+?^$()|[\]\\]/g, '\\$&')
  return new RegExp(`^${escaped.replace(/\{\w+\}/g, '.+').replace(/[{}]/g, '\\$&')}$`).test(shape)
}

// Where a refusal made elsewhere is only passed on: the code is checked where it was written.
const PASSED_ON = new Set(['code', 'std::move(code)', 'refusal.code'])

/** The refusals of the service, and the calls whose code cannot be read from the sources. */
function serviceRefusals(): { found: Refusal[]; unreadable: string[] } {
  const found: Refusal[] = []
  const unreadable: string[] = []
  for (const path of sourceFiles(serverRoot)) {
    const source = withoutComments(readFileSync(path, 'utf8'))
    const where = relative(serverRoot, path)
    for (const call of source.matchAll(/\b(?:refuse|refusalEnvelope)\s*\(/g)) {
      const args = callArguments(source, call.index + call[0].length)
      if (/^int\s/.test(args[0])) continue // the declaration and definition themselves
      const last = args.at(-1) ?? ''
      const code = args.length === 3 ? constantText(last, source) : undefined
      if (code && /^[A-Z][A-Z0-9_]*$/.test(code)) found.push({ code, shape: shapeOf(args[1], source), where })
      else if (!PASSED_ON.has(last)) unreadable.push(`${where}: ${call[0]}${args.join(', ')})`)
    }
    for (const row of source.matchAll(/return\s*\{\s*("(?:\\.|[^"\\])*")\s*,\s*"([A-Z][A-Z0-9_]*)"\s*\}/g))
      found.push({ code: row[2], shape: JSON.parse(row[1]) as string, where })
  }
  return { found, unreadable }
}

/** Every string literal of the service, for checking that a catalogue's wording is the service's. */
function serviceLiterals(): string[] {
  return sourceFiles(serverRoot).flatMap((path) =>
    [...readFileSync(path, 'utf8').matchAll(/"((?:\\.|[^"\\\n])*)"/g)].map((match) => match[1]),
  )
}

const catalogues: Record<string, MessageTree> = { 'zh-CN': zhCN, 'zh-TW': zhTW, en, ja, es, ko }
const { found: refusals, unreadable } = serviceRefusals()
const codes = [...new Set(refusals.map((refusal) => refusal.code))].sort()
const zhEntries = zhCN.serviceRefusal as MessageTree

describe('texts for the refusals of the service', () => {
  it('finds the refusals in the service sources', () => {
    // A reader that stopped matching would pass every check below without looking at anything.
    expect(codes).toEqual(
      expect.arrayContaining(['RECORD_OVERLAP', 'TODO_NOT_FOUND', 'PROVIDER_UNAVAILABLE']),
    )
    expect(codes.length).toBeGreaterThan(100)
  })

  it('every refusal of the service names its code where it is made', () => {
    // A refusal without a code, or with one this reader cannot see, would reach a page in the
    // service's Chinese with nothing to look its text up by.
    expect(unreadable, 'refusals without a literal code').toEqual([])
  })

  it.each(Object.keys(catalogues))('%s has a text for every code the service sends', (language) => {
    const entries = catalogues[language].serviceRefusal as MessageTree
    const missing = codes.filter((code) => entries[code] === undefined)
    expect(missing, `codes without a text in ${language}/serviceRefusals.ts`).toEqual([])
  })

  it('a code with one text has the service’s own wording in Simplified Chinese', () => {
    const byCode = new Map<string, Refusal[]>()
    for (const refusal of refusals) byCode.set(refusal.code, [...(byCode.get(refusal.code) ?? []), refusal])
    const problems: string[] = []
    for (const [code, uses] of byCode) {
      const entry = zhEntries[code]
      const shapes = new Set(uses.map((use) => use.shape))
      if (typeof entry === 'string') {
        // One text stands for every refusal with this code, so they must all be worded as it is.
        const [only] = shapes
        if (shapes.size > 1 || only === '{}')
          problems.push(
            `${code}: worded in several ways (${uses.map((use) => use.where).join(', ')}); give it variants`,
          )
        else if (!wordedAs(entry, only))
          problems.push(`${code}: service says "${only}", catalogue "${entry}"`)
      } else if (entry && typeof entry.other !== 'string') {
        problems.push(`${code}: variants without an "other" text`)
      }
    }
    expect(problems).toEqual([])
  })

  it('every variant’s Simplified Chinese text is worded as in the service', () => {
    const literals = serviceLiterals()
    const whole = new Set(literals)
    // A stretch between two values is the end of one literal, whole literals, then the start of
    // another ("第 " + n + " 条记录" + "与" + …), or lies inside a single literal.
    const fromService = (stretch: string) => {
      if (literals.some((known) => known.includes(stretch))) return true
      const reached = [true, ...Array<boolean>(stretch.length).fill(false)]
      for (let end = 1; end <= stretch.length; end++) {
        for (let start = 0; start < end && !reached[end]; start++) {
          if (!reached[start]) continue
          const part = stretch.slice(start, end)
          reached[end] =
            whole.has(part) ||
            (start === 0 && literals.some((known) => known.endsWith(part))) ||
            (end === stretch.length && literals.some((known) => known.startsWith(part)))
        }
      }
      return reached[stretch.length]
    }
    const unknown: string[] = []
    for (const [code, entry] of Object.entries(zhEntries)) {
      if (typeof entry === 'string') continue
      for (const [variant, text] of Object.entries(entry)) {
        if (variant === 'other' || typeof text !== 'string') continue
        const stretches = text.split(/\{\w+\}/).filter((stretch) => stretch)
        if (!stretches.every(fromService)) unknown.push(`${code}.${variant}: ${text}`)
      }
    }
    expect(unknown).toEqual([])
  })
})
