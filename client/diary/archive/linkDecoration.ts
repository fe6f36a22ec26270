/**
 * Reading form of an entry: bare web addresses in its text become links
 * labelled by the service they point to. The result is sanitised again; the
 * reader opens such links in a new window without a referrer.
 */
import { sanitizeHtml } from '@/core/html/sanitizeHtml'
import { htmlForReading } from '../reviewHtml'

const ADDRESS = /https?:\/\/[^\s<>"'，。！？、；：（）【】《》]+/g

function hostIs(host: string, ...names: string[]): boolean {
  return names.some((name) => host === name || host.endsWith(`.${name}`))
}

/** The icon and label of a link by its service. */
export function linkLabel(address: string): { icon: string; label: string } {
  let url: URL
  try {
    url = new URL(address)
  } catch {
    return { icon: '🔗', label: '链接' }
  }
  const host = url.hostname.toLowerCase()
  const path = url.pathname
  if (hostIs(host, 'feishu.cn', 'larksuite.com', 'larkoffice.com', 'feishu.net')) {
    const kinds: [RegExp, string][] = [
      [/^\/(?:docs|docx)\//, '飞书文档'],
      [/^\/sheets\//, '飞书表格'],
      [/^\/mindnotes\//, '飞书思维笔记'],
      [/^\/base\//, '飞书多维表格'],
      [/^\/wiki\//, '飞书知识库'],
    ]
    return { icon: '📋', label: kinds.find(([pattern]) => pattern.test(path))?.[1] ?? '飞书' }
  }
  if (hostIs(host, 'notion.so', 'notion.site')) {
    const page = /\/([^/]+)-[0-9a-f]{32}$/i.exec(path)?.[1]?.replace(/-/g, ' ')
    return { icon: '📝', label: page && page.length <= 30 ? page : 'Notion' }
  }
  if (hostIs(host, 'yuque.com')) {
    const last = path.split('/').filter(Boolean).pop()
    return { icon: '📖', label: last ? `语雀 - ${decodeURIComponent(last)}` : '语雀' }
  }
  if (hostIs(host, 'bilibili.com', 'b23.tv')) return { icon: '🎬', label: 'Bilibili' }
  if (hostIs(host, 'youtube.com', 'youtu.be')) return { icon: '▶️', label: 'YouTube' }
  if (hostIs(host, 'github.com')) {
    const [owner, repo] = path.split('/').filter(Boolean)
    return { icon: '💻', label: owner && repo ? `${owner}/${repo}` : 'GitHub' }
  }
  if (hostIs(host, 'zhihu.com')) return { icon: '📚', label: '知乎' }
  if (hostIs(host, 'juejin.cn', 'juejin.im')) return { icon: '💎', label: '掘金' }
  if (hostIs(host, 'medium.com')) return { icon: '✍️', label: 'Medium' }
  if (hostIs(host, 'twitter.com', 'x.com')) return { icon: '🐦', label: 'Twitter' }
  if (hostIs(host, 'weibo.com', 'weibo.cn')) return { icon: '📱', label: '微博' }
  return { icon: '🔗', label: host }
}

/** Turns bare addresses in text (not inside links, scripts or styles) into labelled links. */
export function decorateLinks(html: string): string {
  const root = document.createElement('div')
  root.innerHTML = html
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT)
  const texts: Text[] = []
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.parentElement?.closest('a, script, style')) texts.push(node as Text)
  }
  for (const text of texts) {
    const value = text.nodeValue ?? ''
    ADDRESS.lastIndex = 0
    if (!ADDRESS.test(value)) continue
    ADDRESS.lastIndex = 0
    const fragment = document.createDocumentFragment()
    let at = 0
    for (const match of value.matchAll(ADDRESS)) {
      fragment.append(value.slice(at, match.index))
      const link = document.createElement('a')
      const { icon, label } = linkLabel(match[0])
      link.href = match[0]
      link.title = match[0]
      link.className = 'decorated-link'
      link.textContent = `${icon} ${label}`
      fragment.append(link)
      at = (match.index ?? 0) + match[0].length
    }
    fragment.append(value.slice(at))
    text.replaceWith(fragment)
  }
  return root.innerHTML
}

/** Stored HTML as the archive reads it: sanitised, images made absolute, links decorated, sanitised again. */
export function htmlForArchiveReading(html: string): string {
  return sanitizeHtml(decorateLinks(htmlForReading(html)))
}

/** Opens a web link of read content in a new window without a referrer. */
export function openReadLink(event: MouseEvent): void {
  const link = (event.target as HTMLElement | null)?.closest?.('a[href]') as HTMLAnchorElement | null
  if (!link || !/^https?:/i.test(link.href)) return
  event.preventDefault()
  window.open(link.href, '_blank', 'noopener,noreferrer')
}
