import { i18n, t, DEFAULT_LANGUAGE } from '@/core/i18n'
import type { MessageTree } from '@/messages'
// The service's own wording of each refusal, to read its values from; the page's texts load apart.
import serviceWording from '@/messages/zh-CN/serviceRefusals'
import { isApiError } from './errorSanitizer'

// What a person is told about a failed call, in the page's language. The service writes its
// refusals in Simplified Chinese with a code beside them: other languages show the catalogue's
// text for that code. A call that got no reply at all says so in words; the transport's own
// message ("Network Error", "timeout of 10000ms exceeded") is for logs, never for the page.
//
// A code the service uses for one refusal has one text. A code behind several refusals
// ("NOT_FOUND", "INVALID_FIELD") has one text per refusal, whose Simplified Chinese form is the
// service's message with {name} where the service puts a value, and an `other` text for the rest;
// the service's message picks the text and gives the values ("一次最多上传{count}张图片"; a
// {count} is a number and chooses the plural form).

interface RefusalBody {
  message?: unknown
  error?: unknown
  code?: unknown
}

const text = (value: unknown) => (typeof value === 'string' && value ? value : undefined)

const templates = new Map<string, RegExp>()

/** A Simplified Chinese text as a pattern of the service's message; its values by name. */
function valuesIn(template: string, message: string): Record<string, string> | undefined {
  let pattern = templates.get(template)
  if (!pattern) {
    const source = template
      .split(/(\{\w+\})/)
      .map((part) => {
        const name = /^\{(\w+)\}$/.exec(part)?.[1]
        if (name) return name === 'count' ? '(?<count>\\d+)' : `(?<${name}>.+?)`
        return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
      })
      .join('')
    pattern = new RegExp(`^${source}$`, 's')
    templates.set(template, pattern)
  }
  const match = pattern.exec(message)
  return match ? { ...match.groups } : undefined
}

/** The catalogue's text for a refusal `code` the service worded as `message`, if it has one. */
function textForCode(code: string, message: string | undefined): string | undefined {
  const key = `serviceRefusal.${code}`
  const entry = (serviceWording.serviceRefusal as MessageTree | undefined)?.[code]
  const render = (path: string, values: Record<string, string> = {}) => {
    if (!i18n.global.te(path, i18n.global.locale.value)) return undefined
    const count = Number(values.count)
    return 'count' in values && Number.isFinite(count)
      ? i18n.global.t(path, values, count)
      : i18n.global.t(path, values)
  }
  if (typeof entry === 'string') {
    if (!/\{\w+\}/.test(entry)) return render(key)
    const values = message === undefined ? undefined : valuesIn(entry, message)
    return values && render(key, values)
  }
  if (!entry) return undefined
  for (const [variant, template] of Object.entries(entry)) {
    if (variant === 'other' || typeof template !== 'string' || message === undefined) continue
    const values = valuesIn(template, message)
    if (values) return render(`${key}.${variant}`, values)
  }
  return render(`${key}.other`)
}

/** The refusal in a reply body, by its code in the page's language, else as the service wrote it. */
export function refusalText(body: unknown): string | undefined {
  const reply = (body ?? {}) as RefusalBody
  const code = text(reply.code)
  const message = text(reply.message) ?? text(reply.error)
  if (code && i18n.global.locale.value !== DEFAULT_LANGUAGE) {
    const translated = textForCode(code, message)
    if (translated) return translated
  }
  return message
}

/**
 * A notice the service wrote without a code (a success it reports in words): its own words on a
 * Simplified Chinese page, the page's text for the same notice in any other language.
 */
export function noticeText(serviceWords: unknown, ownText: string): string {
  const words = text(serviceWords)
  return words && i18n.global.locale.value === DEFAULT_LANGUAGE ? words : ownText
}

/** A call that failed: the service's refusal, else words for a missing reply, else the fallback. */
export function failureText(failure: unknown, fallback: string): string {
  if (isApiError(failure)) {
    if (failure.response) return refusalText(failure.response.data) ?? fallback
    if (failure.canceled) return fallback
    return t(failure.code === 'ECONNABORTED' ? 'transportFailure.timeout' : 'transportFailure.unreachable')
  }
  return failure instanceof Error && failure.message ? failure.message : fallback
}
