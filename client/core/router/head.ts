import { PUBLIC_WEB_ORIGIN } from '@/core/api/serviceHost'

export interface PageHead {
  title: string
  description: string
  robots: 'index,follow' | 'noindex,follow'
  canonical: string | null
}

const INDEXED_PAGES: Record<string, { title: string; description: string }> = {
  '/': {
    title: 'Velmoria 栗舟｜时间记录、待办清单与日记复盘',
    description:
      '用 Velmoria 栗舟记录时间、安排待办清单，写下日记与每日复盘。支持一句话记录、专注计时、标签分析与多端使用，让今天的行动与回顾连在一起。',
  },
  '/login': {
    title: '登录或注册｜Velmoria 栗舟',
    description: '登录或注册 Velmoria 栗舟，继续你的时间记录、待办清单与日记复盘。',
  },
  '/help': {
    title: '帮助与教程｜Velmoria 栗舟',
    description: '查阅 Velmoria 栗舟的时间记录、待办、印记、多端使用教程与更新日志。',
  },
  '/guide': {
    title: '新手指南｜Velmoria 栗舟',
    description: '从第一段时间记录开始，了解 Velmoria 栗舟的记录、待办与复盘流程。',
  },
}

const OTHER_PAGES = { title: 'Velmoria 栗舟', description: '登录 Velmoria 栗舟，访问自己的工作区。' }

export function normaliseHeadPath(path: string): string {
  return path.toLowerCase().replace(/\/+$/, '') || '/'
}

export function headForPath(path: string, publicOrigin = PUBLIC_WEB_ORIGIN): PageHead {
  const normalised = normaliseHeadPath(path)
  const indexed = INDEXED_PAGES[normalised]
  if (!indexed) return { ...OTHER_PAGES, robots: 'noindex,follow', canonical: null }
  return { ...indexed, robots: 'index,follow', canonical: publicOrigin + normalised }
}

function upsertMeta(doc: Document, attribute: 'name' | 'property', key: string, content: string): void {
  let element = doc.head.querySelector<HTMLMetaElement>(`meta[${attribute}="${key}"]`)
  if (!element) {
    element = doc.createElement('meta')
    element.setAttribute(attribute, key)
    doc.head.appendChild(element)
  }
  element.setAttribute('content', content)
}

export function applyHead(head: PageHead, doc: Document = document): void {
  doc.title = head.title
  upsertMeta(doc, 'name', 'description', head.description)
  upsertMeta(doc, 'name', 'robots', head.robots)
  upsertMeta(doc, 'property', 'og:title', head.title)
  upsertMeta(doc, 'property', 'og:description', head.description)
  const [first, ...extra] = Array.from(doc.head.querySelectorAll<HTMLLinkElement>('link[rel="canonical"]'))
  for (const link of extra) link.remove()
  if (head.canonical) {
    const link = first ?? doc.head.appendChild(Object.assign(doc.createElement('link'), { rel: 'canonical' }))
    link.setAttribute('href', head.canonical)
    upsertMeta(doc, 'property', 'og:url', head.canonical)
  } else {
    first?.remove()
    doc.head.querySelector('meta[property="og:url"]')?.remove()
  }
}
