/** The example sentences of the greeting, by group; Chinese in every language, as the reader reads them. */
export const EXAMPLE_GROUPS = [
  { key: 'done', examples: ['上午写了2小时方案', '昨天晚上8点复习了一个半小时'] },
  { key: 'todo', examples: ['明天下午3点开会', '今晚11点半打游戏，大概两个小时'] },
  { key: 'idea', examples: ['记个想法：做个周报自动生成功能'] },
  { key: 'several', examples: ['今天上午开了两小时会，下午三点要去健身房练一小时，昨晚还复习了一个半小时'] },
] as const
