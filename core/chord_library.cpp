namespace plektaro {}
