// The sections of the format guide and the message keys of their example lines. Every example
// must be a line the parser records as written, in every language.

export interface GuideSection {
  key: string
  examples: readonly string[]
}

export const GUIDE_SECTIONS: readonly GuideSection[] = [
  { key: 'short', examples: ['shortExample'] },
  { key: 'standard', examples: ['standardExample'] },
  { key: 'colon', examples: ['colonExample'] },
  { key: 'chinese', examples: ['chineseExample'] },
  { key: 'hierarchy', examples: ['hierarchyExample'] },
  { key: 'several', examples: ['severalExample1', 'severalExample2'] },
]
